// Writes the program's own picture as the PNG icon an installation puts in
// the desktop's icon theme: vantrelo_makeicon OUT.png
#include "shell/AppPictures.h"

#include <QGuiApplication>

#include <cstdio>

namespace {
constexpr int IconSide = 256;  // the icon theme's 256x256 folder
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrelo_makeicon OUT.png\n");
        return 2;
    }
    return AppPictures::appPicture(IconSide).save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
