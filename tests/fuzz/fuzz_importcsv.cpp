// Reads arbitrary bytes as a delimited file, as a file of its own and as Goodreads and LibraryThing
// exports. Besides never crashing or hanging: every book of the preview has a title, and the collection
// the books merge into saves and loads back the same.

#include "import/cImport.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (TImportFormat format : {TImportFormat::Csv, TImportFormat::Goodreads, TImportFormat::LibraryThing}) {
        TImportSession session;
        session.OpenBytes(bytes, QStringLiteral("fuzz.csv"));
        session.Format = format;
        session.Prepare();
        session.PreselectMapping(nullptr);
        session.Read(nullptr);
        Check(session.Books()->Books().Count() == session.Preview.size());
        for (const TImportSession::TPreviewBook& each : session.Preview)
            Check(!each.Book->Main().Title.trimmed().isEmpty());
        Check(session.BooksToImport() == session.Preview.size());

        auto target = TRootItem::New<TBookRoot>();
        session.Commit(*target, QString());
        const QByteArray saved = target->SaveToBytes();
        auto reloaded = TRootItem::New<TBookRoot>();
        Check(reloaded->LoadFromBytes(saved, QStringLiteral("fuzz.tmk")).Status == TLoadResult::Loaded);
        Check(reloaded->SaveToBytes() == saved);
    }
    return 0;
}
