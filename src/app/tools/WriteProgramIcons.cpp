// Writes the program's icon in the icon theme's sizes under the data folder given: the build draws it
// into its share folder, which `cmake --install` copies to <prefix>/share.

#include "app/cProgramIcon.h"
#include "platform/FileAssociation.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA-FOLDER\n", argv[0]);
        return 2;
    }
    TAssociate associate;
    associate.SetAppKey(ProgramAppKey);
    return WriteAppIcons(QString::fromLocal8Bit(argv[1]), associate.IconName(), ProgramIcon) ? 0 : 1;
}
