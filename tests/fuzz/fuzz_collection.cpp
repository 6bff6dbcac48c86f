// Feeds arbitrary bytes to the book collection loader, with its book, section and loan readers; whatever
// it keeps must also save again.

#include "book/cBookData.h"
#include "model/cCryptStream.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_collection";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static std::unique_ptr<TBookRoot> root = TRootItem::New<TBookRoot>();
    root->Clear();
    TValueReader reader(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    bool converted = false;
    try {
        root->LoadFromStream(reader, converted);
    } catch (const EData&) {
    }
    root->SaveToBytes();
    return 0;
}
