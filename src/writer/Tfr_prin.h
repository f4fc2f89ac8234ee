#pragma once

// The writer's main window: the notebook's categories and recipes on the left, the recipe
// shown or being written on the right with its name, categories, formatting toolbar,
// picture and text. The window switches between browsing and writing; saving, deleting
// and the category rules live in the notebook library, the small rules in WriterRules.

#include "funclib/TFuncLib.h"
#include "notebook/RecipeCategories.h"
#include "notebook/RecipeSave.h"
#include "store/TReceita.h"
#include "store/TReceitas.h"
#include "writer/ImportAction.h"

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QTimer>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace platform {
class RichEdit;
}

namespace funclib {
class PictureBox;
}

namespace writer {

class Tfr_picture_editor;

class Tfr_prin : public QMainWindow
{
    Q_OBJECT

public:
    // `recipes` is loaded already; it, the services and the editor must outlive the window.
    Tfr_prin(const platform::Services &services, store::TReceitas &recipes,
             Tfr_picture_editor &editor, QWidget *parent = nullptr);
    ~Tfr_prin() override;

    bool writing() const; // bt_inserir disabled: inserting or editing
    QString statusText(int panel) const;
    const std::string &estado_edicao() const { return m_estadoEdicao; }
    const QString &caminho_ilustracao() const { return m_caminhoIlustracao; }
    const store::TReceita &receita_atual() const { return m_receitaAtual; }
    notebook::RecipeCategories &categories() { return m_categories; }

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

    void UndoButtonClick();
    void CutButtonClick();
    void CopyButtonClick();
    void PasteButtonClick();
    void FontNameChange();
    void FontNameKeyUp();
    void FontSizeChange();
    void panel_cor_da_fonteClick();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void alignClick(QToolButton *button);
    void BulletsButtonClick();
    void re1SelectionChange();
    void poprePopup(const QPoint &position);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QWidget *buildHeader();
    QWidget *buildToolbar();
    void setWriting(bool on);
    void fillRecipeList();
    void showCategoryLists();
    void selectCaption(QListWidget *list, const QString &caption);
    QListWidgetItem *categoryItem(const QString &caption) const;
    void setStatus(int panel, const QString &text);
    void showPicture(const QImage &picture);
    void placeRecipe();
    // The text as wide as the visible page, and the page around everything on it.
    void fitPage();
    void askToLeave();
    void setPlaceholder();
    // Another program changed the notebook: read it again and refresh the lists, keeping
    // the selection and any draft being written.
    void notebookChanged();
    void refreshLists();
    QString placeholderPath() const;
    QString pictureDir() const;

    platform::Services m_services;
    funclib::TFuncLib m_f;
    store::TReceitas &m_recipes;
    Tfr_picture_editor &m_editor;
    notebook::RecipeSave m_save;
    notebook::RecipeCategories m_categories;
    ImportAction m_import;

    std::string m_estadoEdicao; // "inserindo", "editando" or empty
    QString m_caminhoIlustracao;
    QString m_caminhoIlustracaoInicial;
    notebook::RecipeIdentity m_receitaEditada; // the recipe shown when editing began
    QString m_categoriaAtual;
    bool m_listasCarregadas = false;
    bool m_firstShow = true;
    bool m_asking = false;
    store::TReceita m_receitaAtual;
    // Every change ends with the reload message in dados/cfg, replaced by a rename: the
    // folder is watched, as the viewer does. The index's identity tells a change of
    // another program from the reload message of our own save.
    QFileSystemWatcher m_watcher;
    QTimer m_refreshSoon;
    std::string m_indexSeen;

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
    QWidget *SpeedBar = nullptr;
    QToolButton *UndoButton = nullptr;
    QToolButton *CutButton = nullptr;
    QToolButton *CopyButton = nullptr;
    QToolButton *PasteButton = nullptr;
    QComboBox *FontName = nullptr;
    QLineEdit *FontSize = nullptr;
    QSpinBox *UpDown1 = nullptr;
    QLabel *lb_cor_da_fonte = nullptr;
    QFrame *panel_cor_da_fonte = nullptr;
    QToolButton *BoldButton = nullptr;
    QToolButton *ItalicButton = nullptr;
    QToolButton *UnderlineButton = nullptr;
    QToolButton *LeftAlign = nullptr;
    QToolButton *CenterAlign = nullptr;
    QToolButton *RightAlign = nullptr;
    QToolButton *BulletsButton = nullptr;
    QScrollArea *sb_receita = nullptr;
    QWidget *sb_page = nullptr;
    funclib::PictureBox *img1 = nullptr;
    QCheckBox *check_img_tamanho_original = nullptr;
    platform::RichEdit *re1 = nullptr;
    QMenu *popre = nullptr;
    QAction *Copiar1 = nullptr;
    QAction *Colar1 = nullptr;
    QAction *Desfazer1 = nullptr;
    QAction *SelecionarTudo1 = nullptr;
    QLabel *status0 = nullptr;
    QLabel *status1 = nullptr;
};

} // namespace writer
