#pragma once

// Lays out a complete installation's data from the demo sources: the recipe index (written
// through the store's own index editing), one document and one picture per recipe, the
// useful-information pages, skin, covers, wallpapers, sounds, default settings and the
// read-me. The output depends only on the sources, so every build produces the same bytes.

#include <filesystem>
#include <string>
#include <vector>

namespace generator {

class DemoGenerator
{
public:
    // sources: the data/ folder; installDir: where dados/ and leiame.doc are written.
    DemoGenerator(std::filesystem::path sources, std::filesystem::path installDir);

    // False, with the reason in *error, when a source is unreadable or a file cannot be
    // written.
    bool run(std::string *error);

    int recipeCount() const { return m_recipes; }

private:
    bool writeRecipes(std::string *error);
    bool writeResources(std::string *error);
    bool writePictures(std::string *error);
    bool writeSounds(std::string *error);
    bool writeSettings(std::string *error);
    bool writeReadMe(std::string *error);

    std::filesystem::path m_sources;
    std::filesystem::path m_install;
    std::filesystem::path m_data; // installDir/dados
    int m_recipes = 0;
};

// Copies into target every file of staging that target lacks; never replaces a file. The
// recipes (dados/rdg) go as one set, and only when target has no recipe index yet: a
// notebook the user has edited keeps exactly the recipes it has. Answers the number of
// files copied, or -1 with the reason in *error.
int installMissing(const std::filesystem::path &staging, const std::filesystem::path &target,
                   std::string *error);

} // namespace generator
