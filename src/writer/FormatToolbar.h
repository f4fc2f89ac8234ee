#pragma once

// The formatting toolbar over the recipe's text and the text's context menu: every control
// acts on the selection of the rich-text control it is given, and the toolbar follows the
// selection so that it always shows the format under the caret.

#include "funclib/TFuncLib.h"
#include "platform/Services.h"

#include <QWidget>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolButton;

namespace platform {
class RichEdit;
}

namespace writer {

class FormatToolbar : public QWidget
{
    Q_OBJECT

public:
    // `edit` and the services must outlive the toolbar.
    FormatToolbar(platform::RichEdit &edit, const platform::Services &services,
                  QWidget *parent = nullptr);

    // Enables or disables every control at once: enabled while writing.
    void setWriting(bool on);
    // The screen's fonts in the font box, with "Arial" selected.
    void fillFonts();
    // An emptied text starts in Arial 12, and the toolbar shows that at once.
    void startNewText();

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenu();

    platform::RichEdit &m_edit;
    platform::Services m_services;
    funclib::TFuncLib m_f;
    bool m_writing = false;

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
    QMenu *popre = nullptr;
    QAction *Copiar1 = nullptr;
    QAction *Colar1 = nullptr;
    QAction *Desfazer1 = nullptr;
    QAction *SelecionarTudo1 = nullptr;
};

} // namespace writer
