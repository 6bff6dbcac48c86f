// Reads arbitrary bytes as the XML of a Tellico collection. Besides never crashing or hanging: every
// book has a title, and the collection the books merge into saves and loads back the same.

#include "import/cImportTellico.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TImportBuilder builder;
    TImportReport report;
    const TTellicoResult result = ReadTellico(bytes, builder, bfGenre, report);
    for (TDataItem* item : builder.Root().Books())
        if (static_cast<TBook*>(item)->Main().Title.isEmpty())
            std::abort();
    if (!result.Error.isEmpty() && builder.Root().Books().Count() > 0)
        std::abort();
    auto target = TRootItem::New<TBookRoot>();
    target->MergeCollection(builder.Root());
    const QByteArray saved = target->SaveToBytes();
    auto reloaded = TRootItem::New<TBookRoot>();
    if (reloaded->LoadFromBytes(saved, QStringLiteral("fuzz.tmk")).Status != TLoadResult::Loaded
        || reloaded->SaveToBytes() != saved)
        std::abort();
    return 0;
}
