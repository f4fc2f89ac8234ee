// Which cover the user chose, as the desk and the book both read it from the setting.

#include "platform/CoverSetting.h"

#include "platform/InstallPaths.h"

#include "support/QtPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct CoverCase
{
    const char *name;
    // The setting's bytes, with $ for the notebook's folder; null: no setting file.
    const char *setting;
    const char *expected; // below the notebook's folder; null: no cover
};

constexpr CoverCase coverCases[] = {
    {"nominal_full_path", "$/capas/azul.bmp\r\n", "capas/azul.bmp"},
    {"nominal_windows_1252_name", "$/capas/lim\xE3o.bmp\r\n", "capas/limão.bmp"},
    {"nominal_no_line_end", "$/capas/azul.bmp", "capas/azul.bmp"},
    {"robust_no_setting", nullptr, nullptr},
    {"robust_zero", "0\r\n", nullptr},
    {"robust_empty", "\r\n", nullptr},
    {"robust_file_gone", "$/capas/sumiu.bmp\r\n", nullptr},
    {"robust_folder", "$/capas\r\n", nullptr},
    {"robust_relative_name", "capas/azul.bmp\r\n", nullptr},
};

class ChosenCover : public ::testing::TestWithParam<CoverCase>
{
};

INSTANTIATE_TEST_SUITE_P(Platform, ChosenCover, ::testing::ValuesIn(coverCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(ChosenCover, IsTheFileTheSettingNames)
{
    const CoverCase &c = GetParam();
    testsupport::TempDir home;
    testsupport::writeBytes(home / "capas/azul.bmp", "BM");
    testsupport::writeBytes(home / "capas/limão.bmp", "BM");
    // A file of the relative name in the folder the test runs in must not count either.
    const fs::path here = fs::current_path();
    fs::current_path(home.path());
    if (c.setting != nullptr) {
        std::string setting(c.setting);
        if (const auto dollar = setting.find('$'); dollar != std::string::npos) {
            setting.replace(dollar, 1, home.path().string());
        }
        testsupport::writeBytes(home / "dados/cfg/imgcoverpnlm.var", setting);
    }
    const std::optional<QString> chosen =
        platform::chosenCoverPath(platform::InstallPaths(home.path()));
    fs::current_path(here);
    if (c.expected == nullptr) {
        EXPECT_FALSE(chosen.has_value()) << chosen.value_or(QString()).toStdString();
    } else {
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, testsupport::qtPath(home / c.expected));
    }
}

} // namespace
