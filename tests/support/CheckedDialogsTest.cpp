#include "support/CheckedDialogs.h"
#include "support/TestServices.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Kind = platform::ScriptedDialogs::Prompt::Kind;

// Runs the scene on dialogs that end with it, so their check runs inside the scene.
void endsWith(const std::function<void(testsupport::CheckedDialogs &)> &scene)
{
    testsupport::CheckedDialogs dialogs;
    scene(dialogs);
}

TEST(CheckedDialogs, FailsTheTestOnABoxItNeitherPlannedNorRead)
{
    EXPECT_NONFATAL_FAILURE(endsWith([](auto &d) { d.askTitled("Apagar", "Apagar a receita?"); }),
                            "question: [Apagar] \"Apagar a receita?\"");
    EXPECT_NONFATAL_FAILURE(endsWith([](auto &d) { d.showMessage("Disco cheio"); }),
                            "message: \"Disco cheio\"");
    EXPECT_NONFATAL_FAILURE(endsWith([](auto &d) {
                                platform::Dialogs::FileRequest request;
                                request.title = "Salvar receita";
                                (void)d.chooseSaveFile(request);
                            }),
                            "save file dialog: \"Salvar receita\"");
    // Reading the last message leaves an earlier one unread.
    EXPECT_NONFATAL_FAILURE(endsWith([](auto &d) {
                                d.showMessage("Erro escondido");
                                d.showMessage("Pronto");
                                EXPECT_EQ(d.lastMessage(), "Pronto");
                            }),
                            "Erro escondido");
    // Clearing the record does not hide what was never looked at.
    EXPECT_NONFATAL_FAILURE(endsWith([](auto &d) {
                                d.showMessage("Antes de limpar");
                                d.clear();
                            }),
                            "Antes de limpar");
}

TEST(CheckedDialogs, PassesWhatWasPlannedOrRead)
{
    endsWith([](auto &d) {
        d.answerNext(platform::Dialogs::Answer::Yes);
        EXPECT_EQ(d.ask("Continuar?"), platform::Dialogs::Answer::Yes);
        d.saveFileNext(std::nullopt); // a planned cancel is planned all the same
        EXPECT_FALSE(d.chooseSaveFile({}));
    });
    endsWith([](auto &d) {
        d.showMessage("Um");
        d.showMessage("Dois");
        EXPECT_EQ(d.messages().size(), 2);
    });
    endsWith([](auto &d) {
        (void)d.ask("Sem resposta?");
        EXPECT_EQ(d.unexpected().size(), 1);
    });
    endsWith([](auto &d) {
        d.showMessage("Lida");
        (void)d.chooseOpenFiles({});
        ASSERT_EQ(d.prompts().size(), 2u);
        d.clear();
    });
}

TEST(TestServices, WhatTheStoreSaysIsABoxTheTestMustRead)
{
    const auto storeSays = [](const char *text) {
        testsupport::TestServices ts{std::filesystem::temp_directory_path()};
        ts.messages.showMessage(text);
    };
    EXPECT_NONFATAL_FAILURE(storeSays("Receita perdida"), "message: \"Receita perdida\"");
}

} // namespace
