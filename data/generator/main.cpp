// mkdemo: builds the demo notebook from the sources in data/.
//
//   mkdemo generate SOURCES STAGING   lays out STAGING/dados and STAGING/leiame.doc
//   mkdemo install STAGING TARGET     copies into TARGET only what it lacks

#include "DemoGenerator.h"

#include <QGuiApplication>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    // Fonts and painting need a GUI application object, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "uso: mkdemo generate FONTES DESTINO | mkdemo install ORIGEM DESTINO\n");
        return 2;
    }
    const std::string mode = argv[1];
    std::string error;
    if (mode == "generate") {
        generator::DemoGenerator generator(argv[2], argv[3]);
        if (!generator.run(&error)) {
            std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
            return 1;
        }
        std::printf("mkdemo: %d receitas em %s\n", generator.recipeCount(), argv[3]);
        return 0;
    }
    if (mode == "install") {
        const int copied = generator::installMissing(argv[2], argv[3], &error);
        if (copied < 0) {
            std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
            return 1;
        }
        if (copied > 0) {
            std::printf("mkdemo: %d arquivos novos em %s\n", copied, argv[3]);
        }
        return 0;
    }
    std::fprintf(stderr, "mkdemo: modo desconhecido: %s\n", mode.c_str());
    return 2;
}
