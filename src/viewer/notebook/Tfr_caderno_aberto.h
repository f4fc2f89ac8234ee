#pragma once

// The open notebook: a borderless picture of an open book carrying the controls the page
// rendering shows and hides (owner's page, index with its lists, tabs and search row,
// the two recipe pages), the buttons along its bottom edge, the font zoom and the context
// menus. Apart from the resources tab, the owner's-name button, the font zoom, copying and
// selecting, picture zooms and dragging, everything it does is a code posted to the kernel.

#include "notebook/PageModel.h"
#include "platform/Services.h"
#include "viewer/kernel/NotebookSurface.h"
#include "viewer/notebook/NotebookLogic.h"
#include "viewer/notebook/ResourceShelf.h"

#include <QWidget>

#include <vector>

class QAction;
class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QTextEdit;

namespace funclib {
class PictureBox;
}
namespace platform {
class RichEdit;
class SpeedButton;
} // namespace platform

namespace viewer {

class Tkernel;
class Tfr_pesquisa;

class Tfr_caderno_aberto : public QWidget, public NotebookSurface
{
    Q_OBJECT

public:
    static constexpr int designWidth = 792;
    static constexpr int designHeight = 504;

    Tfr_caderno_aberto(const platform::Services &services, Tkernel &kernel, Tfr_pesquisa &search,
                       QWidget *parent = nullptr);
    ~Tfr_caderno_aberto() override;

    // NotebookSurface
    bool notebookVisible() const override { return isVisible(); }
    void showNotebook() override;
    void hideNotebook() override { hide(); }
    QPoint notebookPosition() const override { return pos(); }
    void moveNotebook(const QPoint &topLeft) override { move(topLeft); }
    void resizeNotebook(const QSize &size) override { resize(size); }
    void layOut() override;
    void render(const notebook::PageView &view) override;
    void fillRecipes() override;
    std::optional<std::string> selectedRecipe() const override;
    std::string searchPick() const override;
    std::string ownerNameEntered() const override;
    void unlockOwnerName() override;
    void clearIndexLists() override;
    void setDeskButtonVisible(bool visible) override;
    bool pageTextVisible(Side side) const override;
    void printPageText(Side side, const QString &jobTitle) override;
    bool resourcesVisible() const override;
    void printResource(const QString &jobTitle) override;
    void setExportSide(Side side) override { m_exportSide = side; }
    Side exportSide() const override { return m_exportSide; }
    void popUpExportMenu() override;
    PageText pageText(Side side) const override;
    QPixmap titlePicture() const override;

    // Where a page's export button lies on the screen: the page log tells end-to-end tests
    // where a user would click.
    QRect exportButtonOnScreen(Side side) const;

signals:
    // "imprimir caderno..." on the index page: the windows open the book's print window.
    void bookPrintRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // esconder_paginas; "SOMENTE_PAGINA_DIREITA" hides the right page only.
    void esconder_paginas(const QString &mode);
    // The font zoom step: '+', '-' or '0'.
    void zoomFonte(char step);

    void bt_buscaClick();
    void bt_pertence_aClick();
    void bt_aba_recursosClick();
    void bt_aba_receitasClick();
    void lbRecursosClick();
    void verRecurso();
    void imprimirRecursoClick();
    void imprimirReceitaClick(Side side);

    void post(int code);
    void buildControls();
    void buildMenus();
    QMenu *buildPageMenu(platform::RichEdit *page, Side side, const char *name);
    bool arrowKey(int key);
    // Places a recipe on a page; false when rendering must stop (the program ends).
    bool placeRecipe(unsigned index, platform::RichEdit &text, funclib::PictureBox &picture,
                     QScrollArea &page);
    // The steps of render(): what the previous pair showed goes, then the new pair comes.
    void clearPrevious(notebook::PageView::Clear clear);
    void showRecipePair(const notebook::PageView &view);
    // The left page; false when rendering must stop (the program ends).
    bool showLeftRecipe(unsigned index);
    void showRightRecipe(unsigned index);
    QString recipeHeader(unsigned index) const;
    void showIndex();
    void showFirstPages();
    void layOutPage(QScrollArea &page, int left);
    void showEnd(int left);
    // Shows in the list the resource the shelf acts on.
    void showChosenResource();

    platform::Services m_services;
    Tkernel &m_kernel;
    Tfr_pesquisa &m_search;
    ResourceShelf m_shelf;
    bool m_firstShow = true;
    bool m_dragging = false;
    QPoint m_dragStart;
    Side m_exportSide = Side::Left;

    // The controls, named as the window's design names them; tests find them by those
    // names, as a user finds them by their captions.
    QLabel *img_caderno_aberto = nullptr;
    platform::SpeedButton *bt_fechar = nullptr;
    platform::SpeedButton *bt_ver_mesa = nullptr;
    platform::SpeedButton *bt_virar_pag_esquerda = nullptr;
    platform::SpeedButton *bt_virar_pag_direita = nullptr;
    platform::SpeedButton *bt_virar_10pag_esquerda = nullptr;
    platform::SpeedButton *bt_virar_10pag_direita = nullptr;
    platform::SpeedButton *bt_ir_para_indice = nullptr;
    platform::SpeedButton *bt_printLeft = nullptr;
    platform::SpeedButton *bt_printRight = nullptr;
    platform::SpeedButton *bt_exportar_Left = nullptr;
    platform::SpeedButton *bt_exportar_Right = nullptr;
    platform::SpeedButton *bt_ver_janela_esq = nullptr;
    platform::SpeedButton *bt_ver_janela_dir = nullptr;
    QScrollArea *sbEsq = nullptr;
    QScrollArea *sbDir = nullptr;
    platform::RichEdit *re1esq = nullptr;
    platform::RichEdit *re1dir = nullptr;
    funclib::PictureBox *img1esq = nullptr;
    funclib::PictureBox *img1dir = nullptr;
    QLabel *lb_esq_cat_rec = nullptr;
    QLabel *lb_dir_cat_rec = nullptr;
    QTextEdit *message = nullptr;
    QLabel *img_titulo_inicial_pag1_direito = nullptr;
    QLabel *label_mes_ano = nullptr;
    QLabel *label_pertence_a = nullptr;
    QLineEdit *ed_pertence_a = nullptr;
    platform::SpeedButton *bt_pertence_a = nullptr;
    QLabel *label_programado_por_tarvin = nullptr;
    QLabel *label_url_Zelvaro = nullptr;
    platform::SpeedButton *bt_aba_receitas = nullptr;
    platform::SpeedButton *bt_aba_recursos = nullptr;
    QButtonGroup *abas = nullptr;
    QListWidget *lvCategorias = nullptr;
    QListWidget *lvReceitas = nullptr;
    QLabel *lb_pesquisa = nullptr;
    QLineEdit *ed_pesquisa = nullptr;
    platform::SpeedButton *bt_busca = nullptr;
    platform::SpeedButton *bt_imprimir_caderno = nullptr;
    QGroupBox *gbRecursos = nullptr;
    QListWidget *lbRecursos = nullptr;
    platform::SpeedButton *bt_viewrecurso = nullptr;
    platform::RichEdit *reRecursos = nullptr;
    QFrame *kit_zoom_fonte = nullptr;
    QLabel *lb_kit_zoom_fonte_size = nullptr;
    platform::SpeedButton *bt_zoom_fonte_menos = nullptr;
    platform::SpeedButton *bt_zoom_fonte_mais = nullptr;
    QMenu *pop_re1esq = nullptr;
    QMenu *popr1dir = nullptr;
    QMenu *pop_reRecurso = nullptr;
    QMenu *popExportar = nullptr;
};

} // namespace viewer
