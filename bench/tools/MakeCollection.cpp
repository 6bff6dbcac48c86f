// Writes a synthetic book collection of the given size to a file: the input of the command-line timings
// and of heap profiles, the same collection the benchmarks load.

#include "SyntheticCollection.h"

#include "book/cBookData.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool number = false;
    const int books = arguments.value(1).toInt(&number);
    if (arguments.size() != 3 || !number || books < 0) {
        std::fputs("Usage: tomekeep_makecollection BOOKS FILE\n", stderr);
        return 64;
    }
    return MakeSyntheticCollection(books)->SaveToFile(arguments[2]) ? 0 : 1;
}
