#pragma once

// The writer's main window: the notebook's categories and recipes on the left, the recipe
// shown or being written on the right with its name, categories, formatting toolbar,
// picture and text. The window shows the state of its RecipeEditSession, which decides
// what browsing, inserting, editing, saving and deleting do, and forwards events to it.

#include "store/TReceitas.h"
#include "writer/ImportAction.h"
#include "writer/RecipeEditSession.h"

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QTimer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;

namespace platform {
class RichEdit;
}

namespace funclib {
class PictureBox;
}

namespace writer {

class FormatToolbar;
class Tfr_picture_editor;

class Tfr_prin : public QMainWindow
{
    Q_OBJECT

public:
    // `recipes` is browsed as loaded when the window is first shown; it, the services and
    // the editor must outlive the window.
    Tfr_prin(const platform::Services &services, store::TReceitas &recipes,
             Tfr_picture_editor &editor, QWidget *parent = nullptr);
    ~Tfr_prin() override;

    bool writing() const; // inserting or editing
    QString statusText(int panel) const;

    void FormShow();
    void lvCategoriasChange();
    void lvReceitasChange();
    void bt_inserirClick();
    void bt_alterarClick();
    void bt_cancelarClick();
    void bt_gravarClick();
    void bt_excluirClick();
    void bt_importarClick();
    void ed_nome_receitaChange();

    void bt_inserir_categoriaClick();
    void bt_retirar_categoriaClick();
    void bt_adicionar_nova_categoriaClick();

    void img1Click();
    void check_img_tamanho_originalClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QWidget *buildHeader();
    void setWriting(bool on);
    // The two browsing lists as the session has them, with its selection.
    void showLists();
    void showRecipeList();
    // The selected recipe's name, categories, picture and text.
    void showRecord();
    void showCategoryLists();
    void selectCaption(QListWidget *list, const QString &caption);
    void setStatus(int panel, const QString &text);
    void showStatus();
    void showPicture(const QImage &picture);
    void placeRecipe();
    // The text as wide as the visible page, and the page around everything on it.
    void fitPage();
    void askToLeave();
    void setPlaceholder();
    // Another program changed the notebook: read it again and refresh the lists, keeping
    // the selection and any draft being written.
    void notebookChanged();

    platform::Services m_services;
    Tfr_picture_editor &m_editor;
    RecipeEditSession m_session;
    ImportAction m_import;

    bool m_listasCarregadas = false;
    bool m_firstShow = true;
    bool m_asking = false;
    // Every change ends with the reload message in dados/cfg, replaced by a rename: the
    // folder is watched, as the viewer does. The session tells a change of another
    // program from the reload message of our own save.
    QFileSystemWatcher m_watcher;
    QTimer m_refreshSoon;

    QPushButton *bt_inserir = nullptr;
    QPushButton *bt_alterar = nullptr;
    QPushButton *bt_excluir = nullptr;
    QPushButton *bt_importar = nullptr;
    QPushButton *bt_gravar = nullptr;
    QPushButton *bt_cancelar = nullptr;
    QGroupBox *gbCategorias = nullptr;
    QListWidget *lvCategorias = nullptr;
    QListWidget *lvReceitas = nullptr;
    QLineEdit *ed_nome_receita = nullptr;
    QListWidget *lbCategoriasReceita = nullptr;
    QListWidget *lbTodasCategorias = nullptr;
    QPushButton *bt_retirar_categoria = nullptr;
    QPushButton *bt_inserir_categoria = nullptr;
    QLineEdit *ed_nova_categoria = nullptr;
    QPushButton *bt_adicionar_nova_categoria = nullptr;
    QCheckBox *check_memorizar_categorias_proxima_insercao = nullptr;
    FormatToolbar *SpeedBar = nullptr;
    QScrollArea *sb_receita = nullptr;
    QWidget *sb_page = nullptr;
    funclib::PictureBox *img1 = nullptr;
    QCheckBox *check_img_tamanho_original = nullptr;
    platform::RichEdit *re1 = nullptr;
    QLabel *status0 = nullptr;
    QLabel *status1 = nullptr;
};

} // namespace writer
