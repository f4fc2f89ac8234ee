#include "writer/FormatToolbar.h"

#include "platform/QtText.h"
#include "platform/widgets/RichEdit.h"
#include "text/Strings.h"
#include "writer/WriterRules.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace writer {

namespace {

QString q(std::string_view cp1252)
{
    return platform::fromCp1252(cp1252);
}

std::string cp(const QString &s)
{
    return platform::toCp1252(s);
}

} // namespace

FormatToolbar::FormatToolbar(platform::RichEdit &edit, const platform::Services &services,
                             QWidget *parent)
    : QWidget(parent), m_edit(edit), m_services(services), m_f(services)
{
    buildControls();
    buildMenu();
    connect(&m_edit, &QTextEdit::cursorPositionChanged, this, &FormatToolbar::re1SelectionChange);
    connect(&m_edit, &QTextEdit::selectionChanged, this, &FormatToolbar::re1SelectionChange);
    setWriting(false);
}

void FormatToolbar::buildMenu()
{
    popre = new QMenu(this);
    popre->setObjectName(QStringLiteral("popre"));
    Copiar1 = popre->addAction(QStringLiteral("&Copiar"), &m_edit, &QTextEdit::copy);
    Copiar1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    Colar1 = popre->addAction(QStringLiteral("Co&lar"), &m_edit, &QTextEdit::paste);
    Colar1->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    Desfazer1 = popre->addAction(QStringLiteral("&Desfazer"), &m_edit, &QTextEdit::undo);
    Desfazer1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    popre->addSeparator();
    SelecionarTudo1 =
        popre->addAction(QStringLiteral("Selecionar Tudo"), &m_edit, &QTextEdit::selectAll);
    SelecionarTudo1->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    // The text control answers Ctrl+C, Ctrl+V and Ctrl+Z itself; Ctrl+T is the menu's own.
    auto *selectAll = new QAction(&m_edit);
    selectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAll, &QAction::triggered, &m_edit, &QTextEdit::selectAll);
    m_edit.addAction(selectAll);
    m_edit.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_edit, &QWidget::customContextMenuRequested, this, &FormatToolbar::poprePopup);
}

void FormatToolbar::setWriting(bool on)
{
    m_writing = on;
    for (QWidget *control : std::initializer_list<QWidget *>{
             UndoButton, CutButton, CopyButton, PasteButton, FontName, FontSize, UpDown1,
             BoldButton, ItalicButton, UnderlineButton, LeftAlign, CenterAlign, RightAlign,
             BulletsButton}) {
        control->setEnabled(on);
    }
}

void FormatToolbar::fillFonts()
{
    const QSignalBlocker blocker(FontName);
    FontName->clear();
    FontName->addItems(QFontDatabase::families());
    const int arial = FontName->findText(QStringLiteral("Arial"), Qt::MatchFixedString);
    if (arial >= 0) {
        FontName->setCurrentIndex(arial);
    }
    FontName->setEditText(QStringLiteral("Arial"));
}

void FormatToolbar::startNewText()
{
    QTextCharFormat start;
    start.setFontFamilies({QStringLiteral("Arial")});
    start.setFontPointSize(12);
    m_edit.setCurrentCharFormat(start);
    // Setting the format moves no caret: the toolbar is told here, not by the next move.
    re1SelectionChange();
}

bool FormatToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == panel_cor_da_fonte) {
        panel_cor_da_fonteClick();
    } else if (event->type() == QEvent::KeyRelease && watched == FontName) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FontNameKeyUp();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormatToolbar::buildControls()
{
    setObjectName(QStringLiteral("SpeedBar"));
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(2);
    auto tool = [this, bar](const char *name, const QString &caption, const QString &hint,
                            bool checkable, QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        b->setFixedSize(24, 24);
        if (icon != QStyle::SP_CustomBase) {
            b->setIcon(style()->standardIcon(icon));
        } else {
            b->setText(caption);
        }
        bar->addWidget(b);
        return b;
    };
    UndoButton = tool("UndoButton", QStringLiteral("↶"), QStringLiteral("Desfazer"), false);
    CutButton = tool("CutButton", QStringLiteral("✂"), QStringLiteral("Recortar"), false);
    CopyButton = tool("CopyButton", QStringLiteral("Cp"), QStringLiteral("Copiar"), false);
    PasteButton = tool("PasteButton", QStringLiteral("Col"), QStringLiteral("Colar"), false);
    for (auto [button, theme] :
         {std::pair{UndoButton, "edit-undo"}, std::pair{CutButton, "edit-cut"},
          std::pair{CopyButton, "edit-copy"}, std::pair{PasteButton, "edit-paste"}}) {
        if (QIcon::hasThemeIcon(QLatin1String(theme))) {
            button->setIcon(QIcon::fromTheme(QLatin1String(theme)));
        }
    }
    bar->addSpacing(6);
    FontName = new QComboBox(this);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(true);
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setMinimumWidth(160);
    FontName->addItem(QStringLiteral("Arial"));
    FontName->setEditText(QStringLiteral("Arial"));
    bar->addWidget(FontName);
    FontSize = new QLineEdit(QStringLiteral("12"), this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setFixedWidth(36);
    bar->addWidget(FontSize);
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1, 1638);
    UpDown1->setValue(12);
    UpDown1->setFixedWidth(18); // only its arrows show; the number is FontSize's
    bar->addWidget(UpDown1);
    auto *colour = new QWidget(this);
    auto *colourLayout = new QVBoxLayout(colour);
    colourLayout->setContentsMargins(2, 0, 2, 0);
    colourLayout->setSpacing(0);
    lb_cor_da_fonte = new QLabel(QStringLiteral("A"), colour);
    lb_cor_da_fonte->setObjectName(QStringLiteral("lb_cor_da_fonte"));
    lb_cor_da_fonte->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
    lb_cor_da_fonte->setToolTip(QStringLiteral("Cor da Fonte"));
    lb_cor_da_fonte->setAlignment(Qt::AlignCenter);
    panel_cor_da_fonte = new QFrame(colour);
    panel_cor_da_fonte->setObjectName(QStringLiteral("panel_cor_da_fonte"));
    panel_cor_da_fonte->setToolTip(QStringLiteral("Escolher cor da Fonte"));
    panel_cor_da_fonte->setFixedSize(16, 5);
    panel_cor_da_fonte->setAutoFillBackground(true);
    panel_cor_da_fonte->setCursor(Qt::PointingHandCursor);
    QPalette black = panel_cor_da_fonte->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel_cor_da_fonte->setPalette(black);
    colourLayout->addWidget(lb_cor_da_fonte);
    colourLayout->addWidget(panel_cor_da_fonte, 0, Qt::AlignHCenter);
    bar->addWidget(colour);
    BoldButton = tool("BoldButton", QStringLiteral("N"), QStringLiteral("Negrito"), true);
    QFont f = BoldButton->font();
    f.setBold(true);
    BoldButton->setFont(f);
    ItalicButton = tool("ItalicButton", QStringLiteral("I"), QStringLiteral("Itálico"), true);
    f = ItalicButton->font();
    f.setItalic(true);
    ItalicButton->setFont(f);
    UnderlineButton =
        tool("UnderlineButton", QStringLiteral("S"), QStringLiteral("Sublinhado"), true);
    f = UnderlineButton->font();
    f.setUnderline(true);
    UnderlineButton->setFont(f);
    bar->addSpacing(6);
    LeftAlign =
        tool("LeftAlign", QStringLiteral("⯇"), QStringLiteral("Alinhar à esquerda"), true);
    LeftAlign->setText(QStringLiteral("E"));
    CenterAlign = tool("CenterAlign", QStringLiteral("C"), QStringLiteral("Centralizar"), true);
    RightAlign = tool("RightAlign", QStringLiteral("D"), QStringLiteral("Alinhar à direita"), true);
    LeftAlign->setProperty("tag", 0);
    RightAlign->setProperty("tag", 1);
    CenterAlign->setProperty("tag", 2);
    bar->addSpacing(6);
    BulletsButton = tool("BulletsButton", QStringLiteral("•"), QStringLiteral("Tópicos"), true);
    bar->addStretch();

    connect(UndoButton, &QToolButton::clicked, this, &FormatToolbar::UndoButtonClick);
    connect(CutButton, &QToolButton::clicked, this, &FormatToolbar::CutButtonClick);
    connect(CopyButton, &QToolButton::clicked, this, &FormatToolbar::CopyButtonClick);
    connect(PasteButton, &QToolButton::clicked, this, &FormatToolbar::PasteButtonClick);
    connect(FontName, &QComboBox::activated, this, &FormatToolbar::FontNameChange);
    connect(FontSize, &QLineEdit::textChanged, this, &FormatToolbar::FontSizeChange);
    connect(UpDown1, &QSpinBox::valueChanged, this,
            [this](int value) { FontSize->setText(QString::number(value)); });
    connect(BoldButton, &QToolButton::clicked, this, &FormatToolbar::BoldButtonClick);
    connect(ItalicButton, &QToolButton::clicked, this, &FormatToolbar::ItalicButtonClick);
    connect(UnderlineButton, &QToolButton::clicked, this, &FormatToolbar::UnderlineButtonClick);
    for (QToolButton *align : {LeftAlign, CenterAlign, RightAlign}) {
        connect(align, &QToolButton::clicked, this, [this, align] { alignClick(align); });
    }
    connect(BulletsButton, &QToolButton::clicked, this, &FormatToolbar::BulletsButtonClick);

    // Keys for the three styles while the text has the focus, as a click on their button
    // (which does nothing while browsing, the button being disabled). Ctrl+I is already the
    // import's, so italic takes Shift as well.
    for (auto [button, keys] : {std::pair{BoldButton, "Ctrl+B"},
                                std::pair{ItalicButton, "Ctrl+Shift+I"},
                                std::pair{UnderlineButton, "Ctrl+U"}}) {
        const QKeySequence sequence(QString::fromLatin1(keys));
        auto *action = new QAction(button);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, button, &QToolButton::click);
        m_edit.addAction(action);
        button->setToolTip(button->toolTip() + QStringLiteral(" (")
                           + sequence.toString(QKeySequence::PortableText) + QLatin1Char(')'));
    }
    FontName->installEventFilter(this);
    panel_cor_da_fonte->installEventFilter(this);
}

// --- The formatting toolbar -------------------------------------------------------------

void FormatToolbar::UndoButtonClick()
{
    m_edit.undo();
}

void FormatToolbar::CutButtonClick()
{
    m_edit.cut();
}

void FormatToolbar::CopyButtonClick()
{
    m_edit.copy();
}

void FormatToolbar::PasteButtonClick()
{
    m_edit.paste();
}

void FormatToolbar::FontNameChange()
{
    m_edit.setSelectionFamily(FontName->currentText());
}

void FormatToolbar::FontNameKeyUp()
{
    const QString typed = q(text::capitalizeWords(cp(FontName->currentText())));
    const int found = FontName->findText(typed, Qt::MatchFixedString);
    if (found < 0) {
        return; // a font that is not installed is not applied
    }
    FontName->setCurrentIndex(found);
    FontNameChange();
}

void FormatToolbar::FontSizeChange()
{
    const FontSizeStep step = fontSizeStep(FontSize->text());
    if (step.kind == FontSizeStep::Kind::Replace) {
        m_services.dialogs.showMessage(step.message, platform::Dialogs::Icon::Warning);
        FontSize->setText(step.text);
        return;
    }
    if (step.kind == FontSizeStep::Kind::Apply) {
        m_edit.setSelectionSize(step.points);
        const QSignalBlocker blocker(UpDown1);
        UpDown1->setValue(step.points);
    }
}

void FormatToolbar::panel_cor_da_fonteClick()
{
    if (!FontName->isEnabled()) {
        return;
    }
    const QColor chosen = m_f.pickColor(lb_cor_da_fonte->palette().color(QPalette::WindowText));
    QPalette palette = lb_cor_da_fonte->palette();
    palette.setColor(QPalette::WindowText, chosen);
    lb_cor_da_fonte->setPalette(palette);
    palette = panel_cor_da_fonte->palette();
    palette.setColor(QPalette::Window, chosen);
    panel_cor_da_fonte->setPalette(palette);
    m_edit.setSelectionColor(richtext::colorValue(chosen));
}

void FormatToolbar::BoldButtonClick()
{
    m_edit.setSelectionBold(BoldButton->isChecked());
}

void FormatToolbar::ItalicButtonClick()
{
    m_edit.setSelectionItalic(ItalicButton->isChecked());
}

void FormatToolbar::UnderlineButtonClick()
{
    m_edit.setSelectionUnderline(UnderlineButton->isChecked());
}

void FormatToolbar::alignClick(QToolButton *button)
{
    for (QToolButton *other : {LeftAlign, CenterAlign, RightAlign}) {
        if (other != button) {
            other->setChecked(false);
        }
    }
    m_edit.setParagraphAlignment(
        static_cast<platform::RichEdit::Alignment>(button->property("tag").toInt()));
}

void FormatToolbar::BulletsButtonClick()
{
    m_edit.setBullets(BulletsButton->isChecked());
}

void FormatToolbar::re1SelectionChange()
{
    const richtext::CharAttributes attributes = m_edit.selectionAttributes();
    BoldButton->setChecked(attributes.bold);
    ItalicButton->setChecked(attributes.italic);
    UnderlineButton->setChecked(attributes.underline);
    BulletsButton->setChecked(m_edit.hasBullets());
    {
        // Showing a size the box accepts must not format the text again (a selection of
        // several sizes would become one, and the undo history would grow on every caret
        // move).
        const QSignalBlocker a(FontSize);
        const QSignalBlocker b(UpDown1);
        FontSize->setText(QString::number(attributes.size));
        if (attributes.size >= 1) {
            UpDown1->setValue(std::min(attributes.size, UpDown1->maximum()));
        }
    }
    // A size the box does not accept goes through its steps: the message, then the nearest
    // accepted size for the text under the caret.
    if (fontSizeStep(FontSize->text()).kind == FontSizeStep::Kind::Replace) {
        FontSizeChange();
    }
    FontName->setEditText(attributes.family);
    switch (m_edit.paragraphAlignment()) {
    case platform::RichEdit::Alignment::Left:
        LeftAlign->setChecked(true);
        CenterAlign->setChecked(false);
        RightAlign->setChecked(false);
        break;
    case platform::RichEdit::Alignment::Right:
        RightAlign->setChecked(true);
        LeftAlign->setChecked(false);
        CenterAlign->setChecked(false);
        break;
    case platform::RichEdit::Alignment::Center:
        CenterAlign->setChecked(true);
        LeftAlign->setChecked(false);
        RightAlign->setChecked(false);
        break;
    default:
        break;
    }
}

void FormatToolbar::poprePopup(const QPoint &position)
{
    Desfazer1->setEnabled(m_edit.document()->isUndoAvailable());
    Colar1->setEnabled(m_writing);
    Copiar1->setEnabled(true);
    SelecionarTudo1->setEnabled(true);
    popre->popup(m_edit.mapToGlobal(position));
}

} // namespace writer
