#include "notebook/NotebookBook.h"

#include "notebook/BookOutline.h"
#include "notebook/NotebookOutput.h"
#include "notebook/RecipeExport.h"
#include "platform/CoverSetting.h"
#include "platform/QtText.h"
#include "richtext/Jpeg.h"
#include "store/NotebookFiles.h"
#include "store/TReceita.h"
#include "store/TReceitas.h"
#include "text/AtomicFile.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <QAbstractTextDocumentLayout>
#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

namespace notebook {

namespace {

// The book is laid out in units of 1/1200 inch on a page of its size in points, whatever it
// is drawn on: fonts are measured on a picture of that resolution, never on the printer, the
// PDF writer or the screen, and a painter scaled to the device draws the pages. A printer at
// 600 dpi, the PDF of the print job at 1200 and `pnlm book` thus get the same pages.
constexpr int layoutResolution = 1200;
// The PDF file's own resolution; any would do, the same as the layout's draws it unscaled.
constexpr int pdfResolution = layoutResolution;

double mm(double millimetres)
{
    return millimetres * layoutResolution / 25.4;
}

// Binding takes the inner margin: wider than the outer one, on the left of a right-hand
// (odd) page and on the right of a left-hand page.
constexpr double innerMargin = 22;
constexpr double outerMargin = 14;
constexpr double topMargin = 22;    // the running head sits within it
constexpr double bottomMargin = 20; // the page number sits within it

struct Entry
{
    int recipe = 0; // number in the index
    QString name;
    QString category;
    int page = 0;
    QString picturePath;
    QSize pictureSize; // in pixels; invalid without a readable picture
    bool damaged = false;
};

// A recipe as the book lays it out: its text, below its picture on the first page.
struct RecipePages
{
    std::unique_ptr<QTextDocument> document; // its first block is the picture's room
    QImage picture;                          // null when there is none or it cannot be read
    QSizeF pictureSize;                      // in layout units; empty without a picture
};

struct Group
{
    QString category;
    std::vector<int> entries; // into the entries, in the notebook's order
};

QString fromStored(std::string_view bytes)
{
    return QString::fromStdString(text::cp1252ToUtf8(bytes));
}

// What the layout measures on, and how it speaks to Qt's text layout. QTextDocument scales
// the lengths of its formats (margins, indents, tab stops, picture sizes) from pixels of the
// screen's resolution to those of its paint device, and the screen's resolution changes with
// the desktop (Qt's own setting, the user's scaling): the factor is measured here, once per
// book, and every length handed to a format is divided by it, so the screen plays no part.
class Measure
{
public:
    Measure() : m_device(1, 1, QImage::Format_RGB32)
    {
        const int dotsPerMetre = qRound(layoutResolution / 0.0254);
        m_device.setDotsPerMeterX(dotsPerMetre);
        m_device.setDotsPerMeterY(dotsPerMetre);
        // A line of a fixed height, then one whose top shows how high the layout made it.
        QTextDocument probe;
        probe.documentLayout()->setPaintDevice(&m_device);
        probe.setDocumentMargin(0);
        QTextCursor cursor(&probe);
        QTextBlockFormat fixed;
        fixed.setLineHeight(probeLength, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(fixed);
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("x"));
        probe.documentLayout()->documentSize(); // lays the probe out
        const double scaled = probe.lastBlock().layout()->position().y();
        m_formatScale = scaled > 0 ? scaled / probeLength : layoutResolution / 96.0;
    }

    QPaintDevice *device() { return &m_device; }
    const QPaintDevice *device() const { return &m_device; }
    // A length of the layout as a format takes it.
    double format(double units) const { return units / m_formatScale; }
    // What turns a document's lengths, pixels of a 96 dpi screen as the RTF reader gives
    // them, into format lengths that come out at their size on paper.
    double screenPixelsToFormat() const { return format(layoutResolution / 96.0); }

private:
    static constexpr double probeLength = 1000;
    QImage m_device;
    double m_formatScale = 1;
};

// Multiplies every length a document's formats hold by factor: its block margins, indents
// and tab stops, its pictures' sizes, the indent of its lists and its tab stop distance.
void scaleLengths(QTextDocument &document, double factor)
{
    if (qFuzzyCompare(factor, 1.0)) {
        return;
    }
    document.setIndentWidth(document.indentWidth() * factor);
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(option.tabStopDistance() * factor);
    document.setDefaultTextOption(option);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(format.leftMargin() * factor);
        format.setRightMargin(format.rightMargin() * factor);
        format.setTopMargin(format.topMargin() * factor);
        format.setBottomMargin(format.bottomMargin() * factor);
        format.setTextIndent(format.textIndent() * factor);
        QList<QTextOption::Tab> tabs = format.tabPositions();
        for (QTextOption::Tab &tab : tabs) {
            tab.position *= factor;
        }
        format.setTabPositions(tabs);
        QTextCursor(block).setBlockFormat(format);
        // Gathered first: changing a fragment's format may merge or split fragments.
        std::vector<std::pair<int, int>> pictures; // position, length
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isImageFormat()) {
                pictures.emplace_back(fragment.fragment().position(), fragment.fragment().length());
            }
        }
        for (const auto &[position, length] : pictures) {
            QTextCursor cursor(&document);
            cursor.setPosition(position);
            cursor.setPosition(position + length, QTextCursor::KeepAnchor);
            QTextImageFormat image = cursor.charFormat().toImageFormat();
            if (image.hasProperty(QTextFormat::ImageWidth)) {
                image.setWidth(image.width() * factor);
            }
            if (image.hasProperty(QTextFormat::ImageHeight)) {
                image.setHeight(image.height() * factor);
            }
            cursor.setCharFormat(image);
        }
    }
}

// The geometry of one page in layout units.
class Pages
{
public:
    explicit Pages(QSizeF points) : m_full(points * (layoutResolution / 72.0)) {}
    QRectF content(int page) const
    {
        const bool right = page % 2 == 1;
        const double left = mm(right ? innerMargin : outerMargin);
        const double rightSide = mm(right ? outerMargin : innerMargin);
        return {left, mm(topMargin), m_full.width() - left - rightSide,
                m_full.height() - mm(topMargin) - mm(bottomMargin)};
    }
    QSizeF full() const { return m_full; }
    double textWidth() const { return content(1).width(); }
    double textHeight() const { return content(1).height(); }

private:
    QSizeF m_full;
};

// Lines are broken by the fonts' own advances, not by those a hinting engine rounds for one
// resolution: the same text breaks at the same places on every device.
void prepare(QTextDocument &document, Measure &measure, const Pages &pages)
{
    document.documentLayout()->setPaintDevice(measure.device());
    document.setUseDesignMetrics(true);
    document.setDocumentMargin(0);
    document.setPageSize(QSizeF(pages.textWidth(), pages.textHeight()));
}

// Draws page k (from 0) of a paginated document into the content rectangle.
void drawDocumentPage(QPainter &painter, QTextDocument &document, int k, const QRectF &content)
{
    const double height = document.pageSize().height();
    painter.save();
    painter.translate(content.left(), content.top() - k * height);
    const QRectF clip(0, k * height, content.width(), height);
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    // A line that pagination moved to the next page starts right at this page's bottom: with
    // the whole rectangle the layout would draw it here too, invisible under the clip but
    // found by every search and copy of the PDF's text.
    context.clip = clip.adjusted(0, 1, 0, -1);
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

QFont bookFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Text drawn outside a document goes through a layout on the measuring device too: the
// painter's own text would take the font at the device's resolution.
void drawText(QPainter &painter, const Measure &measure, const QFont &font, const QRectF &box,
              Qt::Alignment alignment, const QString &text)
{
    QTextLayout layout(text, font, measure.device());
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    double top = box.top();
    if (alignment & Qt::AlignVCenter) {
        top += (box.height() - height) / 2;
    } else if (alignment & Qt::AlignBottom) {
        top += box.height() - height;
    }
    layout.draw(&painter, QPointF(box.left(), top));
}

// One line whose baseline is at y, from x.
void drawLine(QPainter &painter, const Measure &measure, const QFont &font, QPointF baseline,
              const QString &text)
{
    QTextLayout layout(text, font, measure.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (line.isValid()) {
        layout.draw(&painter, QPointF(baseline.x(), baseline.y() - line.ascent()));
    }
}

void drawFolio(QPainter &painter, const Measure &measure, const Pages &pages, int page,
               const QString &left, const QString &right)
{
    const QRectF content = pages.content(page);
    painter.save();
    const QColor grey(60, 60, 60);
    painter.setPen(QPen(grey, mm(0.2)));
    const QFont font = bookFont(8);
    const QFontMetricsF metrics(font, measure.device());
    const double base = content.top() - mm(6);
    if (!left.isEmpty() || !right.isEmpty()) {
        const double half = content.width() / 2 - mm(2);
        drawLine(painter, measure, font, QPointF(content.left(), base),
                 metrics.elidedText(left, Qt::ElideRight, half));
        const QString shownRight = metrics.elidedText(right, Qt::ElideRight, half);
        drawLine(painter, measure, font,
                 QPointF(content.right() - metrics.horizontalAdvance(shownRight), base),
                 shownRight);
        painter.drawLine(QPointF(content.left(), base + mm(1.5)),
                         QPointF(content.right(), base + mm(1.5)));
    }
    const QString number = QString::number(page);
    drawLine(painter, measure, font,
             QPointF(content.center().x() - metrics.horizontalAdvance(number) / 2,
                     content.bottom() + mm(10)),
             number);
    painter.restore();
}

// The contents or the index: a heading, then lines of a name and a page number set right.
std::unique_ptr<QTextDocument> listDocument(const QString &heading,
                                            const std::vector<std::pair<QString, QString>> &lines,
                                            Measure &measure, const Pages &pages)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(bookFont(10.5));
    prepare(*document, measure, pages);
    QTextCursor cursor(document.get());
    QTextBlockFormat title;
    title.setBottomMargin(measure.format(mm(6)));
    QTextCharFormat titleChars;
    titleChars.setFont(bookFont(18, true));
    cursor.setBlockFormat(title);
    cursor.insertText(heading, titleChars);

    QTextBlockFormat groupFormat;
    groupFormat.setTopMargin(measure.format(mm(4)));
    groupFormat.setBottomMargin(measure.format(mm(1)));
    QTextCharFormat groupChars;
    groupChars.setFont(bookFont(12, true));
    QTextBlockFormat lineFormat;
    const double indent = mm(3);
    // A stop at the very edge would wrap the number.
    lineFormat.setTabPositions({QTextOption::Tab(
        measure.format(pages.textWidth() - indent - mm(0.2)), QTextOption::RightTab)});
    lineFormat.setLeftMargin(measure.format(indent));
    QTextCharFormat lineChars;
    lineChars.setFont(bookFont(10.5));
    const QFontMetricsF metrics(lineChars.font(), measure.device());
    const double nameRoom =
        pages.textWidth() - indent - metrics.horizontalAdvance(QStringLiteral("00000  "));
    for (const auto &[name, number] : lines) {
        if (number.isNull()) {
            cursor.insertBlock(groupFormat, groupChars);
            cursor.insertText(name);
        } else {
            cursor.insertBlock(lineFormat, lineChars);
            // One line each, so a page number never changes how many pages the list takes.
            cursor.insertText(metrics.elidedText(name, Qt::ElideRight, nameRoom) + u'\t' + number);
        }
    }
    return document;
}

// Where the lines of a list drawn from the book's page first on lie, as links to the pages
// they name: the lines of the contents and the index, in the PDF's points. The document
// holds the heading, then one block per line, in the order of lines.
void addListLinks(const QTextDocument &document,
                  const std::vector<std::pair<QString, QString>> &lines, const Pages &pages,
                  int first, std::vector<BookOutline::Link> &links)
{
    const double height = document.pageSize().height();
    const double toPoints = 72.0 / layoutResolution;
    const double pointsHigh = pages.full().height() * toPoints;
    QTextBlock block = document.begin();
    for (const auto &[name, number] : lines) {
        block = block.next();
        if (!block.isValid()) {
            break;
        }
        const QTextLayout *layout = block.layout();
        if (number.isNull() || layout == nullptr || layout->lineCount() == 0) {
            continue;
        }
        const QRectF line = layout->lineAt(0).rect().translated(layout->position());
        const int k = static_cast<int>(line.center().y() / height);
        const QRectF content = pages.content(first + k);
        const double top = content.top() + line.top() - k * height;
        const double left = content.left() + line.left();
        // Layout units run down from the page's top; PDF points run up from its bottom.
        links.push_back(
            {first + k,
             QRectF(QPointF(left * toPoints, pointsHigh - (top + line.height()) * toPoints),
                    QPointF((left + line.width()) * toPoints, pointsHigh - top * toPoints)),
             number.toInt()});
    }
}

// The page's size in points as the paper's definition gives it: a printer's own idea of A4
// may differ from Qt's by a fraction of a point, and must not move a line to another page.
QSizeF pagePoints(const QPagedPaintDevice &device)
{
    const QPageLayout layout = device.pageLayout();
    const QPageSize size = layout.pageSize();
    QSizeF points = size.id() != QPageSize::Custom ? QPageSize::size(size.id(), QPageSize::Point)
                                                   : size.size(QPageSize::Point);
    if (layout.orientation() == QPageLayout::Landscape) {
        points.transpose();
    }
    return points;
}

QString bookTitle(const QString &owner)
{
    return owner.isEmpty() ? QStringLiteral("Caderno de receitas")
                           : QStringLiteral("Caderno de receitas de %1").arg(owner);
}

} // namespace

NotebookBook::NotebookBook(const platform::Services &services) : m_services(services) {}

QPageSize NotebookBook::pageSizeOf(Paper paper)
{
    switch (paper) {
    case Paper::A5:
        return QPageSize(QPageSize::A5);
    case Paper::Letter:
        return QPageSize(QPageSize::Letter);
    case Paper::A4:
        break;
    }
    return QPageSize(QPageSize::A4);
}

std::optional<NotebookBook::Paper> NotebookBook::paperOfName(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "a4") {
        return Paper::A4;
    }
    if (lower == "a5") {
        return Paper::A5;
    }
    if (lower == "letter" || lower == "carta") {
        return Paper::Letter;
    }
    return std::nullopt;
}

namespace {

class BookWriter
{
public:
    BookWriter(const platform::Services &services, const store::TReceitas &recipes,
               const NotebookBook::Options &options, const NotebookBook::Progress &progress,
               text::CommitCheck commitCheck = {})
        : m_services(services), m_recipes(recipes), m_options(options), m_progress(progress),
          m_commitCheck(std::move(commitCheck))
    {
    }

    NotebookBook::Result write(const QString &path);
    NotebookBook::Result draw(QPagedPaintDevice &device);

private:
    void choose();
    QImage coverPicture() const;
    QString ownerName() const;
    // The recipe's document with room for its picture first, for measuring (the picture's
    // size only) or for drawing; marks the entry damaged when it cannot be shown whole.
    RecipePages recipeDocument(Entry &entry, bool drawing);
    bool step();

    const platform::Services &m_services;
    const store::TReceitas &m_recipes;
    const NotebookBook::Options &m_options;
    const NotebookBook::Progress &m_progress;
    text::CommitCheck m_commitCheck;
    std::vector<Entry> m_entries;
    std::vector<Group> m_groups;
    Measure m_measure;
    BookOutline m_outline; // what the PDF gets after drawing: outline, links, metadata
    std::unique_ptr<Pages> m_pages;
    int m_done = 0;
    int m_total = 0;
};

bool BookWriter::step()
{
    ++m_done;
    return !m_progress || m_progress(m_done, m_total);
}

void BookWriter::choose()
{
    std::set<std::string> wantedCategories(m_options.categories.begin(),
                                           m_options.categories.end());
    std::set<std::string> wantedNames(m_options.recipes.begin(), m_options.recipes.end());
    const bool all = wantedCategories.empty() && wantedNames.empty();
    std::vector<int> entryOf(m_recipes.getCount(), -1);
    auto take = [&](int number, const QString &category, Group &group) {
        if (entryOf[static_cast<std::size_t>(number)] < 0) {
            entryOf[static_cast<std::size_t>(number)] = static_cast<int>(m_entries.size());
            Entry entry;
            entry.recipe = number;
            entry.name = fromStored(m_recipes.getRecipe(number).getName());
            entry.category = category;
            m_entries.push_back(std::move(entry));
        }
        group.entries.push_back(entryOf[static_cast<std::size_t>(number)]);
    };
    for (const std::string &category : m_recipes.getCategories()) {
        const bool wholeCategory = all || wantedCategories.count(category) > 0;
        Group group{fromStored(category), {}};
        for (const int number : m_recipes.recipeNumbersOfCategory(category)) {
            if (wholeCategory
                || wantedNames.count(std::string(m_recipes.getRecipe(number).getName())) > 0) {
                take(number, group.category, group);
            }
        }
        if (!group.entries.empty()) {
            m_groups.push_back(std::move(group));
        }
    }
    // Recipes under no category: after the others, when wanted.
    Group others{QStringLiteral("Outras receitas"), {}};
    for (unsigned number = 0; number < m_recipes.getCount(); ++number) {
        const auto &recipe = m_recipes.getRecipe(static_cast<int>(number));
        if (entryOf[number] < 0 && (all || wantedNames.count(std::string(recipe.getName())) > 0)) {
            take(static_cast<int>(number), others.category, others);
        }
    }
    if (!others.entries.empty()) {
        m_groups.push_back(std::move(others));
    }
}

// A cover's outline is the picture less every pixel of its bottom-left pixel's colour (the
// window on the desk is cut to that shape); on paper those pixels are the paper's white. A
// picture all of that one colour keeps its rectangle, as the window does.
QImage cutOut(QImage picture)
{
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const QImage original = picture;
    const QRgb key = picture.pixel(0, picture.height() - 1);
    bool anyKept = false;
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] == key) {
                line[x] = qRgb(255, 255, 255);
            } else {
                anyKept = true;
            }
        }
    }
    return anyKept ? picture : original;
}

QImage BookWriter::coverPicture() const
{
    // The cover the viewer shows, or else the one the user chose on the desk; no picture of
    // the gallery the user never chose.
    QImage picture = m_options.cover;
    if (picture.isNull()) {
        if (const std::optional<QString> chosen = platform::chosenCoverPath(m_services.paths)) {
            picture = richtext::loadPicture(*chosen);
        }
    }
    return picture.isNull() ? picture : cutOut(picture);
}

QString BookWriter::ownerName() const
{
    text::Status ignored; // a book without an owner's name
    const std::optional<std::string> content = text::readFile(
        m_services.paths.at(store::files::ownerName), ignored, text::readBound::setting);
    if (!content) {
        return {};
    }
    const std::vector<std::string> lines = text::splitLines(*content);
    return lines.empty() ? QString() : fromStored(text::trim(lines[0])).trimmed();
}

RecipePages BookWriter::recipeDocument(Entry &entry, bool drawing)
{
    const store::TReceita &recipe = m_recipes.getRecipe(entry.recipe);
    const RecipeExport exporter(m_services);
    std::unique_ptr<QTextDocument> document =
        exporter.loadStoredDocument(recipe, RecipeExport::designTextWidth(recipe));
    if (!document) {
        entry.damaged = true;
        document = std::make_unique<QTextDocument>();
        document->setPlainText(QStringLiteral("(O texto desta receita não pôde ser lido.)"));
    }
    // Text of no font of its own takes the book's, not the desktop's.
    document->setDefaultFont(bookFont(12));
    scaleLengths(*document, m_measure.screenPixelsToFormat());
    prepare(*document, m_measure, *m_pages);

    // Measuring needs only the picture's size, which its header tells; drawing takes that
    // size again, so a picture that turns out unreadable leaves a blank of the same size and
    // the pages stay where the contents put them.
    QImage picture;
    if (!drawing && recipe.countImages() > 0) {
        const std::string name = text::getField(2, recipe.getImage(0), ';');
        if (!name.empty()) {
            entry.picturePath = platform::toQString(
                text::resolveIn(m_services.paths.at(store::files::recipePictures), name));
            if (QFileInfo(entry.picturePath).isFile()) {
                entry.pictureSize = QImageReader(entry.picturePath).size();
                if (!entry.pictureSize.isValid()) {
                    entry.pictureSize = richtext::loadPicture(entry.picturePath).size();
                }
            }
            entry.damaged = entry.damaged || !entry.pictureSize.isValid();
        }
    }
    RecipePages pages;
    if (drawing && entry.pictureSize.isValid()) {
        pages.picture = richtext::loadPicture(entry.picturePath);
        entry.damaged = entry.damaged || pages.picture.isNull();
    }
    if (entry.pictureSize.isValid()) {
        // At most the text's width and half the page, never larger than its own size (its
        // pixels as a 96 dpi screen shows them).
        QSizeF size = QSizeF(entry.pictureSize) * (layoutResolution / 96.0);
        const QSizeF room(m_pages->textWidth(), m_pages->textHeight() / 2);
        if (size.width() > room.width() || size.height() > room.height()) {
            size.scale(room, Qt::KeepAspectRatio);
        }
        pages.pictureSize = size;
        // The picture is drawn over an empty line of its height: a picture in the document
        // would have its size rounded to whole pixels of the screen, and a screen of another
        // resolution would move the text below it.
        QTextCursor cursor(document.get());
        cursor.movePosition(QTextCursor::Start);
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::Start);
        QTextBlockFormat pictureBlock;
        pictureBlock.setLineHeight(m_measure.format(size.height()), QTextBlockFormat::FixedHeight);
        pictureBlock.setBottomMargin(m_measure.format(mm(5)));
        cursor.setBlockFormat(pictureBlock);
    }
    pages.document = std::move(document);
    return pages;
}

NotebookBook::Result BookWriter::write(const QString &path)
{
    NotebookBook::Result result;
    if (const text::Status outside =
            outputOutsideNotebook(platform::toPath(path), m_services.paths.dataDir());
        !outside) {
        result.message = QString::fromStdString(outside.message());
        return result;
    }
    choose();
    if (m_entries.empty()) {
        result.message = QStringLiteral("Nenhuma receita para o livro.");
        return result;
    }

    // The book is written under a private name beside its target and takes the target's
    // name only when whole: a failure or a cancel leaves an existing file as it was.
    text::AtomicFile file(platform::toPath(path));
    const auto failure = [&](const QString &what, const QString &why) {
        file.abandon();
        result.written = false;
        result.message = QStringLiteral("Não foi possível %1 o arquivo %2: %3")
                             .arg(what, QDir::toNativeSeparators(path), why);
        return result;
    };
    const auto reasonOf = [](const text::Status &status) {
        return QString::fromStdString(status.reason().empty() ? status.message() : status.reason());
    };
    if (const text::Status created = file.create(); !created) {
        return failure(QStringLiteral("criar"), reasonOf(created));
    }
    QFile output;
    if (!output.open(file.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        return failure(QStringLiteral("criar"), output.errorString());
    }
    // Qt writes a draft beside the book; the outline and the links are added to it as it is
    // copied into the book's own file.
    QTemporaryFile draft(QFileInfo(path).absolutePath() + QStringLiteral("/.livro-XXXXXX.pdf"));
    if (!draft.open()) {
        file.abandon();
        result.message =
            QStringLiteral("Não foi possível criar o arquivo %1: %2")
                .arg(QDir::toNativeSeparators(draft.fileTemplate()), draft.errorString());
        return result;
    }
    const QString owner = ownerName();
    QPdfWriter writer(&draft);
    writer.setResolution(pdfResolution);
    writer.setPageLayout(
        QPageLayout(NotebookBook::pageSizeOf(m_options.paper), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(bookTitle(owner));
    writer.setCreator(QStringLiteral("Panelume"));
    result = draw(writer);
    if (!result.written) {
        file.abandon();
        return result;
    }
    // The writer has no author, outline or links of its own: they are added as the draft is
    // copied into the book's file.
    if (!draft.flush()) {
        return failure(QStringLiteral("gravar"), draft.errorString());
    }
    if (const QString why = result.navigation.write(draft.fileName(), output); !why.isEmpty()) {
        return failure(QStringLiteral("gravar"), why);
    }
    if (!output.flush()) {
        return failure(QStringLiteral("gravar"), output.errorString());
    }
    output.close();
    if (const text::Status published = file.publish(text::AtomicFile::Mode::Replace, m_commitCheck);
        !published) {
        return failure(QStringLiteral("gravar"), reasonOf(published));
    }
    return result;
}

NotebookBook::Result BookWriter::draw(QPagedPaintDevice &device)
{
    NotebookBook::Result result;
    if (m_entries.empty()) {
        choose();
    }
    if (m_entries.empty()) {
        result.message = QStringLiteral("Nenhuma receita para o livro.");
        return result;
    }
    const QString owner = ownerName();
    // The painter covers the whole sheet: the PDF writer's, and a printer's set to draw on
    // the full page.
    m_pages = std::make_unique<Pages>(pagePoints(device));
    m_outline = {};

    const int count = static_cast<int>(m_entries.size());
    m_total = 2 * count + 1;

    // First pass: how many pages each recipe takes.
    std::vector<int> lengths(m_entries.size(), 1);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        lengths[i] = std::max(1, recipeDocument(m_entries[i], false).document->pageCount());
        if (!step()) {
            result.cancelled = true;
            result.message = QStringLiteral("Livro cancelado.");
            return result;
        }
    }

    // The contents; its length decides where the recipes start, and the page numbers in it
    // take one line each, so it is laid out again until its length stays.
    auto contentsLines = [&] {
        std::vector<std::pair<QString, QString>> lines;
        for (const Group &group : m_groups) {
            lines.emplace_back(group.category, QString());
            for (const int e : group.entries) {
                lines.emplace_back(m_entries[static_cast<std::size_t>(e)].name,
                                   QString::number(m_entries[static_cast<std::size_t>(e)].page));
            }
        }
        return lines;
    };
    const int front = 2; // the cover and the title page
    std::unique_ptr<QTextDocument> contents;
    int contentsPages = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        contents = listDocument(QStringLiteral("Sumário"), contentsLines(), m_measure, *m_pages);
        const int pagesNow = std::max(1, contents->pageCount());
        // Recipes start on a right-hand page after the contents.
        int page = front + pagesNow + 1;
        if (page % 2 == 0) {
            ++page;
        }
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            m_entries[i].page = page;
            page += lengths[i];
        }
        if (pagesNow == contentsPages) {
            break;
        }
        contentsPages = pagesNow;
    }
    contents = listDocument(QStringLiteral("Sumário"), contentsLines(), m_measure, *m_pages);
    contentsPages = std::max(1, contents->pageCount());

    QPainter painter;
    if (!painter.begin(&device)) {
        result.message = QStringLiteral("Não foi possível desenhar o livro.");
        return result;
    }
    // Layout units to the device's own, whatever its resolution.
    painter.scale(device.logicalDpiX() / double(layoutResolution),
                  device.logicalDpiY() / double(layoutResolution));
    int page = 1;
    auto newPage = [&] {
        device.newPage();
        ++page;
    };

    // The cover over the whole page, stretched to it as the cover window stretches it to
    // its own size.
    const QImage cover = coverPicture();
    if (!cover.isNull()) {
        painter.drawImage(QRectF(QPointF(0, 0), m_pages->full()), cover);
    } else {
        drawText(painter, m_measure, bookFont(28, true), QRectF(QPointF(0, 0), m_pages->full()),
                 Qt::AlignCenter, QStringLiteral("Caderno de receitas"));
    }

    // The title page.
    newPage();
    {
        const QRectF content = m_pages->content(page);
        drawText(painter, m_measure, bookFont(26, true),
                 QRectF(content.left(), content.top() + content.height() * 0.25, content.width(),
                        mm(20)),
                 Qt::AlignCenter, QStringLiteral("Caderno de receitas"));
        drawText(
            painter, m_measure, bookFont(12),
            QRectF(content.left(), content.top() + content.height() * 0.45, content.width(), mm(8)),
            Qt::AlignCenter, QStringLiteral("Pertence a"));
        drawText(painter, m_measure, bookFont(16, true),
                 QRectF(content.left(), content.top() + content.height() * 0.45 + mm(9),
                        content.width(), mm(12)),
                 Qt::AlignCenter, owner);
        drawText(painter, m_measure, bookFont(11),
                 QRectF(content.left(), content.bottom() - mm(12), content.width(), mm(8)),
                 Qt::AlignCenter,
                 QLocale(QLocale::Portuguese, QLocale::Brazil)
                     .toString(QDate::currentDate(), QStringLiteral("d 'de' MMMM 'de' yyyy")));
    }

    // The contents.
    const int contentsFirst = page + 1;
    addListLinks(*contents, contentsLines(), *m_pages, contentsFirst, m_outline.links);
    for (int k = 0; k < contentsPages; ++k) {
        newPage();
        drawDocumentPage(painter, *contents, k, m_pages->content(page));
        drawFolio(painter, m_measure, *m_pages, page, QStringLiteral("Sumário"), QString());
    }
    contents.reset();
    if (page % 2 == 1) {
        newPage(); // blank, so the first recipe opens on a right-hand page
    }

    // The recipes.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        const RecipePages recipe = recipeDocument(entry, true);
        const int length = std::max(1, recipe.document->pageCount());
        for (int k = 0; k < length; ++k) {
            newPage();
            const QRectF content = m_pages->content(page);
            drawDocumentPage(painter, *recipe.document, k, content);
            if (k == 0 && !recipe.pictureSize.isEmpty() && !recipe.picture.isNull()) {
                // An unreadable picture leaves its room blank.
                painter.drawImage(
                    QRectF(
                        QPointF(content.left() + (content.width() - recipe.pictureSize.width()) / 2,
                                content.top()),
                        recipe.pictureSize),
                    recipe.picture);
            }
            drawFolio(painter, m_measure, *m_pages, page, entry.category, entry.name);
        }
        if (!step()) {
            painter.end();
            result.cancelled = true;
            result.message = QStringLiteral("Livro cancelado.");
            return result;
        }
    }

    // The index, alphabetical.
    int indexFirst = 0;
    {
        std::vector<std::size_t> order(m_entries.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return collator.compare(m_entries[a].name, m_entries[b].name) < 0;
        });
        std::vector<std::pair<QString, QString>> lines;
        lines.reserve(order.size());
        for (const std::size_t i : order) {
            lines.emplace_back(m_entries[i].name, QString::number(m_entries[i].page));
        }
        const std::unique_ptr<QTextDocument> index =
            listDocument(QStringLiteral("Índice"), lines, m_measure, *m_pages);
        indexFirst = page + 1;
        addListLinks(*index, lines, *m_pages, indexFirst, m_outline.links);
        for (int k = 0; k < std::max(1, index->pageCount()); ++k) {
            newPage();
            drawDocumentPage(painter, *index, k, m_pages->content(page));
            drawFolio(painter, m_measure, *m_pages, page, QStringLiteral("Índice"), QString());
        }
    }
    if (!step()) {
        painter.end();
        result.cancelled = true;
        result.message = QStringLiteral("Livro cancelado.");
        return result;
    }

    // The outline: the contents, each category at its first recipe with its recipes under
    // it, and the index.
    m_outline.items.push_back({QStringLiteral("Sumário"), contentsFirst, {}});
    for (const Group &group : m_groups) {
        BookOutline::Item item{
            group.category, m_entries[static_cast<std::size_t>(group.entries.front())].page, {}};
        item.children.reserve(group.entries.size());
        for (const int e : group.entries) {
            const Entry &entry = m_entries[static_cast<std::size_t>(e)];
            item.children.push_back({entry.name, entry.page, {}});
        }
        m_outline.items.push_back(std::move(item));
    }
    m_outline.items.push_back({QStringLiteral("Índice"), indexFirst, {}});

    if (!painter.end()) {
        result.message = QStringLiteral("Não foi possível desenhar o livro.");
        return result;
    }
    result.written = true;
    result.pages = page;
    m_outline.metadata = {bookTitle(owner), owner, QStringLiteral("Panelume"),
                          QDateTime::currentDateTimeUtc()};
    result.navigation = std::move(m_outline);
    for (const Entry &entry : m_entries) {
        result.starts.push_back({entry.name, entry.category, entry.page});
        if (entry.damaged) {
            result.damaged.push_back(entry.name);
        }
    }
    return result;
}

} // namespace

NotebookBook::Result NotebookBook::write(const store::TReceitas &recipes, const Options &options,
                                         const QString &path, const Progress &progress) const
{
    BookWriter writer(m_services, recipes, options, progress, m_commitCheck);
    return writer.write(path);
}

NotebookBook::Result NotebookBook::draw(const store::TReceitas &recipes, const Options &options,
                                        QPagedPaintDevice &device, const Progress &progress) const
{
    BookWriter writer(m_services, recipes, options, progress);
    return writer.draw(device);
}

} // namespace notebook
