#include "writer/RecipeEditSession.h"

#include "funclib/RecipePlacementCore.h"
#include "notebook/KeptText.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "text/Cp1252.h"
#include "text/Strings.h"
#include "writer/WriterRules.h"

#include <QFileInfo>

#include <algorithm>

namespace writer {

namespace {

// Which file the index is and when it was written: every change replaces it by a rename.
std::string indexIdentity(const std::filesystem::path &index)
{
    const QFileInfo info(platform::toQString(index));
    return std::to_string(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1) + ":"
           + std::to_string(info.size()) + ":"
           + std::to_string(info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
}

} // namespace

RecipeEditSession::RecipeEditSession(const platform::Services &services, store::TReceitas &recipes)
    : m_services(services), m_recipes(recipes), m_save(services, recipes),
      m_categories(services.dialogs)
{
    readNotebook();
}

void RecipeEditSession::readNotebook()
{
    noteIndex();
    m_listsEmptied = false;
    m_categories.setAvailableCategories(m_recipes.getCategories());
    setCountStatus();
    settleSelection();
    showSelectedRecipe();
}

QString RecipeEditSession::placeholderPath() const
{
    return platform::toQString(m_save.placeholderPath());
}

std::vector<std::string> RecipeEditSession::categoryCaptions() const
{
    if (m_listsEmptied) {
        return {};
    }
    return writer::categoryCaptions(m_recipes);
}

std::vector<std::string> RecipeEditSession::recipeCaptions() const
{
    if (m_listsEmptied) {
        return {};
    }
    return writer::recipeCaptions(m_recipes, m_category);
}

void RecipeEditSession::settleSelection()
{
    const std::vector<std::string> categories = categoryCaptions();
    const auto category =
        std::find_if(categories.begin(), categories.end(), [this](const std::string &caption) {
            return text::equalsIgnoreCase(caption, m_category);
        });
    if (category != categories.end()) {
        m_category = *category;
    } else {
        m_category = categories.empty() ? std::string() : categories.front();
    }
    const std::vector<std::string> recipes = recipeCaptions();
    if (std::find(recipes.begin(), recipes.end(), m_recipe) == recipes.end()) {
        m_recipe = recipes.empty() ? std::string() : recipes.front();
    }
}

void RecipeEditSession::selectCategory(std::string_view caption)
{
    if (writing()) {
        return;
    }
    m_category = std::string(caption);
    m_recipe.clear();
    settleSelection();
    showSelectedRecipe();
}

void RecipeEditSession::selectRecipe(std::string_view caption)
{
    if (writing()) {
        return;
    }
    m_recipe = std::string(caption);
    if (!listedInCategory(m_recipe)) {
        settleSelection();
    }
    showSelectedRecipe();
}

bool RecipeEditSession::listedInCategory(const std::string &name) const
{
    // Asked on every click in a list of maybe thousands: the one recipe is looked at, not
    // the whole sorted list.
    if (m_listsEmptied || name.empty() || !m_recipes.existsName(name)) {
        return false;
    }
    if (m_category == notebook::allRecipesCaption) {
        return true;
    }
    const auto &categories = m_recipes.getRecipe(m_recipes.indexOfName(name)).getCategories();
    return std::any_of(categories.begin(), categories.end(), [this](const std::string &category) {
        return text::equalsIgnoreCase(category, m_category);
    });
}

void RecipeEditSession::showSelectedRecipe()
{
    if (m_recipe.empty()) {
        m_record.clear();
        m_record.setName({});
        m_shown = {};
        m_categories.setRecipeCategories({});
        m_picturePath = placeholderPath();
        return;
    }
    m_recipes.copyRecipe(m_recipe, m_record);
    // The name edit shows the name trimmed, as a save will store it; an index written by
    // hand or by another program may hold blanks around it, so the recipe is edited and
    // deleted by the name its block holds, never by the trimmed one.
    m_shown = {m_recipe, {}};
    if (m_record.countRichTexts() > 0) {
        m_shown.documentName = std::string(store::index::readLine(m_record.getRichText(0)).value);
    }
    setName(m_record.getName());
    const std::string picture =
        m_record.countImages() > 0 ? std::string(store::index::readLine(m_record.getImage(0)).value)
                                   : std::string();
    m_picturePath = platform::toQString(m_services.paths.at(store::files::recipePictures))
                    + QLatin1Char('/') + platform::fromCp1252(picture);
    m_categories.setRecipeCategories(m_record.getCategories());
    if (m_record.countImages() > 0) {
        m_naturalSize = funclib::isImageRealSize(m_record, 0, m_services.dialogs);
    }
}

void RecipeEditSession::setName(std::string_view cp1252Typed)
{
    m_record.setName(text::trim(cp1252Typed));
}

bool RecipeEditSession::giveCategory(int availableIndex)
{
    return writing() && m_categories.give(availableIndex);
}

bool RecipeEditSession::takeCategory(int recipeIndex)
{
    return writing() && m_categories.takeAway(recipeIndex);
}

bool RecipeEditSession::giveTypedCategory(const QString &typed, QString *left)
{
    if (left != nullptr) {
        *left = typed;
    }
    if (!writing()) {
        return false;
    }
    if (const QString refusal = notebook::unkeepableRefusal(typed, notebook::TypedKind::Category);
        !refusal.isEmpty()) {
        m_services.dialogs.showMessage(refusal, platform::Dialogs::Icon::Warning);
        return false;
    }
    std::string trimmed;
    QString status;
    const auto given = m_categories.giveTyped(platform::toCp1252(typed), &trimmed, &status);
    if (left != nullptr) {
        *left = given == notebook::RecipeCategories::Typed::Given ? QString()
                                                                  : platform::fromCp1252(trimmed);
    }
    if (given == notebook::RecipeCategories::Typed::Refused) {
        return false;
    }
    m_status1 = status;
    return true;
}

void RecipeEditSession::setCountStatus()
{
    m_status0 = QStringLiteral("Caderno com %1 receitas.").arg(m_recipes.getCount());
}

void RecipeEditSession::noteIndex()
{
    m_indexSeen = indexIdentity(m_recipes.indexPath());
}

void RecipeEditSession::startInsert()
{
    if (writing()) {
        return;
    }
    m_state = State::Inserting;
    m_picturePath = m_initialPicturePath = placeholderPath();
    if (m_remember && !m_categories.remembered().empty()) {
        QString status;
        m_categories.giveRemembered(&status);
        if (!status.isEmpty()) {
            m_status1 = status;
        }
    } else {
        m_categories.setRecipeCategories({});
    }
    m_naturalSize = true;
    m_record.clear();
    m_record.setName({});
}

bool RecipeEditSession::startEdit()
{
    if (writing()) {
        return false;
    }
    const std::string picture =
        m_record.countImages() > 0 ? std::string(store::index::readLine(m_record.getImage(0)).value)
                                   : std::string();
    const QString path =
        picture.empty() ? placeholderPath()
                        : platform::toQString(m_services.paths.at(store::files::recipePictures))
                              + QLatin1Char('/') + platform::fromCp1252(picture);
    m_picturePath = path;
    if (m_recipes.getCount() == 0) {
        m_services.dialogs.showMessage(QStringLiteral("Não existem receitas no caderno"));
        m_emptyRefused = true;
        return false;
    }
    // A recipe the collection no longer holds under its stored name is left alone.
    const std::optional<notebook::RecipeIdentity> shown = m_save.identityOf(m_shown.name);
    if (!shown) {
        return false;
    }
    m_state = State::Editing;
    m_edited = *shown;
    m_initialPicturePath = path;
    m_status1 =
        QStringLiteral("Editando [") + platform::fromCp1252(m_record.getName()) + QLatin1Char(']');
    return true;
}

void RecipeEditSession::cancel()
{
    m_state = State::Browsing;
    m_emptyRefused = false;
    m_categories.setAvailableCategories(m_recipes.getCategories());
    // As a click on the selected category: its first recipe, read again from the notebook.
    m_recipe.clear();
    settleSelection();
    showSelectedRecipe();
}

bool RecipeEditSession::leaveWriting()
{
    if (!writing()) {
        return true;
    }
    const QString what =
        m_state == State::Editing ? QStringLiteral("editando") : QStringLiteral("inserindo");
    const auto answer = m_services.dialogs.askTitled(
        QStringLiteral("Panelume :: Confirmar Cancelamento de atividade"),
        QStringLiteral("Você está (") + what
            + QStringLiteral(") uma receita. Deeja cancelar seu trabalho para visualizar outra "
                             "receita?"));
    if (answer != platform::Dialogs::Answer::Yes) {
        return false;
    }
    cancel();
    return true;
}

RecipeEditSession::SaveResult RecipeEditSession::save(const QString &typedName,
                                                      const QTextDocument &text,
                                                      const PictureShown &picture)
{
    SaveResult result;
    if (!writing()) {
        return result;
    }
    // Checked before the name becomes Windows-1252, where what it cannot hold turns into "?".
    if (const QString refusal =
            notebook::unkeepableRefusal(typedName, notebook::TypedKind::RecipeName);
        !refusal.isEmpty()) {
        m_services.dialogs.showMessage(refusal, platform::Dialogs::Icon::Warning);
        result.kind = SaveResult::Kind::Refused;
        return result;
    }
    notebook::RecipeDraft draft;
    draft.mode = m_state == State::Editing ? notebook::RecipeDraft::Mode::Editing
                                           : notebook::RecipeDraft::Mode::Inserting;
    draft.edited = m_edited;
    draft.name = platform::toCp1252(typedName);
    draft.categories = m_categories.recipeCategories();
    draft.picture = platform::toPath(m_picturePath);
    draft.initialPicture = platform::toPath(m_initialPicturePath);
    draft.naturalSize = m_naturalSize;
    draft.pictureWidth = picture.width;
    draft.pictureHeight = picture.height;
    draft.pictureLeft = picture.left;
    draft.pictureTop = picture.top;
    draft.pictureControlHeight = picture.controlHeight;
    const notebook::SaveOutcome outcome = m_save.save(draft, text);
    result.name = outcome.name;
    result.nameSettled = true;
    setName(outcome.name);
    switch (outcome.result) {
    case notebook::SaveOutcome::Result::Saved:
        break;
    case notebook::SaveOutcome::Result::Changed:
        // The recipe edited is no longer as it was shown: the draft stays, and a new save
        // inserts it as a recipe of its own (or is refused when its name is taken).
        m_state = State::Inserting;
        m_initialPicturePath = placeholderPath();
        noteIndex();
        settleSelection();
        setCountStatus();
        result.kind = SaveResult::Kind::Stale;
        return result;
    case notebook::SaveOutcome::Result::Refused:
        result.kind = SaveResult::Kind::Refused;
        return result;
    case notebook::SaveOutcome::Result::Failed:
        result.kind = SaveResult::Kind::Failed;
        return result;
    }
    noteIndex();
    m_status1 = outcome.status;
    m_state = State::Browsing;
    m_emptyRefused = false;
    m_listsEmptied = false;
    if (m_remember) {
        m_categories.remember();
    }
    // The view moves to a category of the saved recipe: the one selected when the recipe
    // has it (letter case aside, as the store compares categories), otherwise its first.
    const std::vector<std::string> &saved = m_categories.recipeCategories();
    const bool keep = std::any_of(saved.begin(), saved.end(), [this](const std::string &name) {
        return text::equalsIgnoreCase(name, m_category);
    });
    if (!keep && !saved.empty()) {
        m_category = saved.front();
    }
    m_recipe = outcome.name;
    m_categories.setAvailableCategories(m_recipes.getCategories());
    settleSelection();
    showSelectedRecipe();
    setCountStatus();
    result.kind = SaveResult::Kind::Saved;
    return result;
}

bool RecipeEditSession::remove()
{
    if (writing()) {
        return false;
    }
    // The recipe shown, by its name and document: never by its place in the lists, which
    // another program's change may have moved.
    const notebook::DeleteOutcome outcome = m_save.remove(m_shown);
    if (outcome.result == notebook::DeleteOutcome::Result::NotFound && m_recipes.getCount() == 0) {
        m_emptyRefused = true;
        return false;
    }
    if (outcome.result == notebook::DeleteOutcome::Result::NotFound) {
        // Gone or changed meanwhile: the lists follow the notebook as it now is.
        noteIndex();
        m_categories.setAvailableCategories(m_recipes.getCategories());
        settleSelection();
        showSelectedRecipe();
        setCountStatus();
        return false;
    }
    if (outcome.result != notebook::DeleteOutcome::Result::Deleted) {
        return false;
    }
    noteIndex();
    m_status1 = QStringLiteral("Receita Excluida.");
    if (m_recipes.getCount() > 0) {
        setCountStatus();
        m_categories.setAvailableCategories(m_recipes.getCategories());
        // The category stays selected while it still has recipes; its first one is shown.
        m_recipe.clear();
        settleSelection();
        showSelectedRecipe();
        return true;
    }
    m_status0 = QStringLiteral("O Caderno está vazio!! Sem receita alguma!");
    m_listsEmptied = true;
    m_category.clear();
    m_recipe.clear();
    m_categories.setAvailableCategories({});
    showSelectedRecipe();
    return true;
}

bool RecipeEditSession::refresh()
{
    const std::string seen = indexIdentity(m_recipes.indexPath());
    if (seen == m_indexSeen) {
        return false; // our own change, or only the viewer emptying its message
    }
    if (const text::Status loaded = m_recipes.load(); !loaded) {
        return false; // the next change tries again; the lists stay as they are
    }
    m_indexSeen = seen;
    m_listsEmptied = false;
    setCountStatus();
    settleSelection();
    if (writing()) {
        return true; // the draft stays as the user left it
    }
    m_emptyRefused = m_recipes.getCount() == 0;
    m_categories.setAvailableCategories(m_recipes.getCategories());
    showSelectedRecipe();
    return true;
}

} // namespace writer
