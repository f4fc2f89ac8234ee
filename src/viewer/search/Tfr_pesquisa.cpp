#include "viewer/search/Tfr_pesquisa.h"

#include "funclib/SettingsFiles.h"
#include "platform/InstallPaths.h"
#include "platform/QtText.h"
#include "platform/StoreMessages.h"
#include "platform/widgets/SpeedButton.h"
#include "store/NotebookFiles.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace viewer {

Tfr_pesquisa::Tfr_pesquisa(const platform::Services &services, notebook::SearchIndex &index,
                           QWidget *parent)
    : QDialog(parent), m_services(services), m_index(index)
{
    setObjectName(QStringLiteral("fr_pesquisa"));
    // Over the notebook, which stays on top itself.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Dozozovu Zerazivi :: Resutados da Pesquisa"));
    resize(560, 420);

    gb_top = new QGroupBox(QStringLiteral("Pesquisar no Catálogo Digital"), this);
    gb_top->setObjectName(QStringLiteral("gb_top"));
    Label1 = new QLabel(QStringLiteral("Pesquisar:"), gb_top);
    Label1->setObjectName(QStringLiteral("Label1"));
    ed_busca = new QLineEdit(gb_top);
    ed_busca->setObjectName(QStringLiteral("ed_busca"));
    ed_busca->setToolTip(
        QStringLiteral("Entre o termo à ser pesquisado e clique no botão [Procurar Agora]"));
    bt_busca = new platform::SpeedButton(QStringLiteral("Procurar Agora"),
                                         QStringLiteral("Procurar no catálogo digital"), gb_top);
    bt_busca->setObjectName(QStringLiteral("bt_busca"));
    check_som = new QCheckBox(QStringLiteral("som"), gb_top);
    check_som->setObjectName(QStringLiteral("check_som"));
    check_som->setToolTip(QStringLiteral("Efeitos sonoros"));
    auto *top = new QHBoxLayout(gb_top);
    top->addWidget(Label1);
    top->addWidget(ed_busca, 1);
    top->addWidget(bt_busca);
    top->addWidget(check_som);

    gb_body = new QGroupBox(QStringLiteral("Resultados"), this);
    gb_body->setObjectName(QStringLiteral("gb_body"));
    bt_abrir =
        new platform::SpeedButton(QStringLiteral("Abrir Caderno na Receita Selecionada"),
                                  QStringLiteral("Abrir Catálogo no Anúncio Selecionado"), gb_body);
    bt_abrir->setObjectName(QStringLiteral("bt_abrir"));
    grid = new QTableWidget(2, 2, gb_body);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setToolTip(QStringLiteral("Clique duas vezes para abrir na página da receita"));
    grid->setHorizontalHeaderLabels({QStringLiteral("categoria"), QStringLiteral("Receita")});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setColumnWidth(0, 132);
    grid->setColumnWidth(1, 379);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setRowCount(1);
    grid->installEventFilter(this);
    auto *body = new QVBoxLayout(gb_body);
    body->addWidget(bt_abrir);
    body->addWidget(grid, 1);

    status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("status"));
    status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gb_top);
    layout->addWidget(gb_body, 1);
    layout->addWidget(status);

    for (QWidget *w : findChildren<QWidget *>()) {
        w->setToolTipDuration(10000); // hints stay up for ten seconds
    }
    // Read here too: the first search runs before the first showing reads it again.
    check_som->setChecked(funclib::SettingsFiles::readValue(0, settingPath()) == "1");

    connect(bt_busca, &QToolButton::clicked, this, &Tfr_pesquisa::bt_buscaClick);
    connect(ed_busca, &QLineEdit::returnPressed, this, &Tfr_pesquisa::bt_buscaClick);
    connect(bt_abrir, &QToolButton::clicked, this, &Tfr_pesquisa::bt_abrirClick);
    connect(grid, &QTableWidget::cellDoubleClicked, this, &Tfr_pesquisa::bt_abrirClick);
    connect(check_som, &QCheckBox::clicked, this, &Tfr_pesquisa::check_somClick);
}

QString Tfr_pesquisa::settingPath() const
{
    return platform::toQString(m_services.paths.at(store::files::searchSoundSetting));
}

QString Tfr_pesquisa::searchText() const
{
    return ed_busca->text();
}

void Tfr_pesquisa::pesquisar(const QString &term)
{
    ed_busca->setText(term);
    bt_buscaClick();
    exec();
}

void Tfr_pesquisa::showEvent(QShowEvent *event)
{
    m_receitaSelecionada.clear();
    // Anything but "1" (a missing file, a word) leaves the sounds off.
    const std::string value = funclib::SettingsFiles::readValue(0, settingPath());
    check_som->setChecked(value == "1");
    QDialog::showEvent(event);
}

void Tfr_pesquisa::bt_buscaClick()
{
    status->showMessage(QString::fromLatin1(notebook::SearchIndex::searchingText));
    grid->clearContents();
    grid->setRowCount(1);
    if (const text::Status ready = m_index.ready(); !ready) {
        m_services.dialogs.showMessage(QString::fromStdString(ready.message()),
                                       platform::Dialogs::Icon::Error);
    }
    const auto hits = m_index.searchTyped(ed_busca->text());
    if (!hits.empty()) {
        grid->setRowCount(static_cast<int>(hits.size()));
        for (int row = 0; row < static_cast<int>(hits.size()); ++row) {
            const notebook::SearchHit &hit = hits[static_cast<std::size_t>(row)];
            grid->setItem(row, 0, new QTableWidgetItem(platform::fromCp1252(hit.category)));
            grid->setItem(row, 1, new QTableWidgetItem(platform::fromCp1252(hit.name)));
        }
        grid->selectRow(0);
        // Enter then opens the first result.
        grid->setFocus();
    }
    status->showMessage(QString::fromStdString(notebook::SearchIndex::statusText(hits.size())));
    playSound(hits.empty() ? store::files::searchSoundNone : store::files::searchSoundFound);
}

void Tfr_pesquisa::playSound(std::string_view relative)
{
    if (check_som->isChecked()) {
        m_services.desktop.playSound(platform::toQString(m_services.paths.at(relative)));
    }
}

void Tfr_pesquisa::bt_abrirClick()
{
    QTableWidgetItem *category = grid->item(0, 0);
    if (grid->rowCount() == 1 && (category == nullptr || category->text().isEmpty())) {
        return; // no results
    }
    const int row = grid->currentRow() >= 0 ? grid->currentRow() : 0;
    const QTableWidgetItem *name = grid->item(row, 1);
    m_receitaSelecionada = name != nullptr ? platform::toCp1252(name->text()) : std::string();
    accept();
}

void Tfr_pesquisa::check_somClick()
{
    if (const text::Status written =
            funclib::SettingsFiles::writeValue(check_som->isChecked() ? "1" : "0", settingPath());
        !written) {
        m_services.dialogs.showMessage(
            platform::withReason(QStringLiteral("Não foi possível gravar %1.").arg(settingPath()),
                                 written),
            platform::Dialogs::Icon::Error);
    }
}

bool Tfr_pesquisa::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Taken on release, but only of a press seen here: the release of the Enter that
            // started the search in the notebook arrives here too.
            if (event->type() == QEvent::KeyPress) {
                m_enterPressed = true;
            } else if (std::exchange(m_enterPressed, false)) {
                bt_abrirClick();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace viewer
