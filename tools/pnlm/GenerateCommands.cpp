#include "GenerateCommands.h"

#include "notebook/RecipeSave.h"
#include "richtext/Jpeg.h"
#include "store/IndexFormat.h"
#include "store/NotebookFiles.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Strings.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pnlm {

namespace {

namespace fs = std::filesystem;
namespace files = store::files;

// Words are UTF-8 here and turned into Windows-1252 once, when a file is written.
const char *const categories[30] = {
    "Acompanhamentos", "Arroz",       "Aves",    "Bebidas", "Biscoitos", "Bolos",         "Carnes",
    "Conservas",       "Cremes",      "Doces",   "Festas",  "Feijão",    "Frutos do Mar", "Geleias",
    "Grelhados",       "Lanches",     "Massas",  "Molhos",  "Ovos",      "Pães",          "Peixes",
    "Petiscos",        "Pudins",      "Queijos", "Saladas", "Salgados",  "Sobremesas",    "Sopas",
    "Tortas",          "Vegetarianos"};
const char *const dishes[] = {"Bolo",     "Torta",  "Sopa",   "Creme",        "Pudim",
                              "Arroz",    "Frango", "Peixe",  "Salada",       "Pão",
                              "Biscoito", "Mousse", "Risoto", "Escondidinho", "Farofa",
                              "Moqueca",  "Caldo",  "Empada", "Quiche",       "Panqueca"};
const char *const ingredients[] = {"Fubá",        "Milho",    "Laranja",   "Limão",   "Maçã",
                                   "Banana",      "Coco",     "Chocolate", "Abóbora", "Mandioca",
                                   "Batata-doce", "Camarão",  "Bacalhau",  "Palmito", "Espinafre",
                                   "Queijo",      "Goiabada", "Maracujá",  "Cenoura", "Feijão"};
const char *const qualifiers[] = {"",        "da Vovó",    "Cremoso",   "de Festa",
                                  "Simples", "Caseiro",    "à Mineira", "à Baiana",
                                  "Leve",    "de Domingo", "Especial",  "Rápido"};
const char *const measures[] = {"1 xícara de",        "2 xícaras de", "3 colheres de sopa de",
                                "1 colher de chá de", "200 g de",     "meio quilo de",
                                "1 lata de",          "4 ovos e",     "1 pitada de",
                                "2 copos de"};
const char *const steps[] = {"Pré-aqueça o forno a 180 °C e unte a fôrma com manteiga.",
                             "Bata no liquidificador até obter um creme liso e homogêneo.",
                             "Misture delicadamente com uma colher de pau, sem bater.",
                             "Leve ao fogo baixo, mexendo sempre, até engrossar.",
                             "Asse por cerca de quarenta minutos ou até dourar.",
                             "Deixe descansar por meia hora antes de servir.",
                             "Tempere com sal, pimenta-do-reino e um fio de azeite.",
                             "Sirva quente, acompanhado de arroz branco e salada verde.",
                             "Refogue a cebola e o alho até ficarem transparentes.",
                             "Cubra com papel-alumínio e leve à geladeira por duas horas."};

// One generator for the whole run, so a seed gives the same notebook on every machine
// (the standard distributions may differ between libraries; this modulo does not).
class Draw
{
public:
    explicit Draw(std::uint32_t seed) : m_engine(seed) {}
    std::uint32_t below(std::uint32_t n)
    {
        return n == 0 ? 0 : static_cast<std::uint32_t>(m_engine() % n);
    }
    template <typename T, std::size_t N>
    const T &pick(const T (&items)[N])
    {
        return items[below(static_cast<std::uint32_t>(N))];
    }

private:
    std::mt19937 m_engine;
};

// RTF of Windows-1252 bytes: accents as \'hh escapes, the rest as it is.
void appendRtfText(std::string &out, std::string_view utf8)
{
    static const char hex[] = "0123456789abcdef";
    for (const char c : text::utf8ToCp1252(utf8)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            out += "\\'";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
}

std::string recipeDocument(const std::string &name, Draw &draw)
{
    const std::size_t target = 1024 + draw.below(3 * 1024);
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}"
                      "{\\f1\\froman Times New Roman;}{\\f2\\fscript Comic Sans MS;}}"
                      "{\\colortbl ;\\red128\\green0\\blue0;\\red0\\green96\\blue0;"
                      "\\red0\\green0\\blue128;}\\viewkind4\\uc1\\pard\\qc\\cf1\\b\\f2\\fs32 ";
    appendRtfText(rtf, name);
    rtf += "\\par\\pard\\cf0\\b0\\f0\\fs20\\par\\cf3\\b\\i ";
    appendRtfText(rtf, "Ingredientes");
    rtf += "\\b0\\i0\\cf0\\par ";
    const int items = 4 + static_cast<int>(draw.below(6));
    for (int i = 0; i < items; ++i) {
        rtf += "{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}"
               "\\fi-200\\li200 ";
        appendRtfText(rtf, draw.pick(measures));
        rtf += ' ';
        std::string ingredient = draw.pick(ingredients);
        for (char &c : ingredient) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        appendRtfText(rtf, ingredient);
        rtf += "\\par ";
    }
    rtf += "\\pard\\par\\cf3\\b\\i ";
    appendRtfText(rtf, "Modo de preparo");
    rtf += "\\b0\\i0\\cf0\\par ";
    while (rtf.size() + 2 < target) {
        if (draw.below(5) == 0) {
            rtf += "\\cf2\\b ";
            appendRtfText(rtf, draw.pick(steps));
            rtf += "\\b0\\cf0 ";
        } else {
            appendRtfText(rtf, draw.pick(steps));
            rtf += ' ';
        }
        if (draw.below(3) == 0) {
            rtf += "\\par ";
        }
    }
    rtf += "\\par}";
    return rtf;
}

// A few drawn pictures; every recipe's file is one of them with its own comment, so no two
// files are alike while nothing is encoded twice.
std::vector<std::string> drawPictures(Draw &draw, int count)
{
    std::vector<std::string> pictures;
    for (int i = 0; i < count; ++i) {
        const int width = 280 + static_cast<int>(draw.below(120));
        const int height = 200 + static_cast<int>(draw.below(100));
        QImage image(width, height, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, width, height);
        sky.setColorAt(0, QColor::fromHsv(static_cast<int>(draw.below(360)), 90, 240));
        sky.setColorAt(1, QColor::fromHsv(static_cast<int>(draw.below(360)), 160, 120));
        painter.fillRect(image.rect(), sky);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int shape = 0; shape < 40; ++shape) {
            painter.setBrush(QColor::fromHsv(static_cast<int>(draw.below(360)), 180,
                                             120 + static_cast<int>(draw.below(120)), 160));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(draw.below(width), draw.below(height)), 8 + draw.below(40),
                                8 + draw.below(40));
        }
        painter.end();
        // A little grain, as photographs have, keeps the files at photograph sizes.
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int grain = static_cast<int>(draw.below(24)) - 12;
                const QRgb p = line[x];
                line[x] =
                    qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                         std::clamp(qBlue(p) + grain, 0, 255));
            }
        }
        pictures.push_back(richtext::encodeJpeg(image, 90));
    }
    return pictures;
}

std::string withComment(const std::string &jpeg, const std::string &comment)
{
    std::string segment = "\xFF\xFE";
    const std::size_t length = comment.size() + 2;
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    segment += comment;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

bool writePlain(const fs::path &path, std::string_view bytes)
{
    // Made-up data: written straight, without the flushes a user's data gets.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int jpegHeight(const std::string &jpeg)
{
    return richtext::decodeJpeg(jpeg).height();
}

} // namespace

int generateNotebook(const Context &context)
{
    const auto &args = context.args;
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--seed")) {
        return fail("uso: pnlm generate N PASTA [--seed S]", 2);
    }
    char *end = nullptr;
    const unsigned long long count = std::strtoull(args[0].c_str(), &end, 10);
    if (args[0].empty() || *end != '\0' || count > 10'000'000ULL) {
        return fail("número de receitas inválido: " + args[0], 2);
    }
    std::uint32_t seed = 1;
    if (args.size() == 4) {
        const unsigned long long s = std::strtoull(args[3].c_str(), &end, 10);
        if (args[3].empty() || *end != '\0') {
            return fail("semente inválida: " + args[3], 2);
        }
        seed = static_cast<std::uint32_t>(s);
    }
    const fs::path target = args[1];
    std::error_code ec;
    if (fs::exists(target / files::recipeIndex, ec)) {
        // Never over a notebook someone keeps.
        return fail("a pasta já contém um caderno: " + target.string());
    }

    // Everything but the recipes comes from this installation: skin, covers, resources,
    // sounds, settings, the self-executing recipe program.
    const fs::path sourceData = context.installDir / files::dataDir;
    const fs::path pictureDir = target / files::recipePictures;
    const fs::path documentDir = target / files::recipeDocuments;
    fs::create_directories(pictureDir, ec);
    fs::create_directories(documentDir, ec);
    if (ec) {
        return fail(text::describeError("Não foi possível criar a pasta", target, ec.value()));
    }
    for (const std::string_view folder : files::sharedFolders) {
        if (fs::exists(sourceData / folder, ec)) {
            fs::copy(sourceData / folder, target / files::dataDir / folder,
                     fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
            if (ec) {
                return fail(text::describeError("Não foi possível copiar", sourceData / folder,
                                                ec.value()));
            }
        }
    }

    if (fs::is_regular_file(context.installDir / files::readMe, ec)) {
        fs::copy_file(context.installDir / files::readMe, target / files::readMe,
                      fs::copy_options::skip_existing, ec);
    }

    Draw draw(seed);
    const std::vector<std::string> pictures = drawPictures(draw, 24);
    std::vector<int> heights;
    for (const std::string &picture : pictures) {
        heights.push_back(jpegHeight(picture));
    }
    if (!writePlain(pictureDir / files::placeholderPicture, pictures.front())) {
        return fail(text::describeError("Não foi possível gravar", pictureDir, errno));
    }

    constexpr std::size_t combinations =
        std::size(dishes) * std::size(ingredients) * std::size(qualifiers);
    std::string index;
    index.reserve(static_cast<std::size_t>(count) * 200);
    std::map<std::string, int> keys;
    for (unsigned long long i = 0; i < count; ++i) {
        // Every name differs: the combinations are walked in a shuffled order, then again
        // with a number after them.
        const std::size_t combination = (i * 7919ULL + seed) % combinations;
        const std::size_t round = i / combinations;
        std::string name =
            std::string(dishes[combination % std::size(dishes)]) + " de "
            + ingredients[(combination / std::size(dishes)) % std::size(ingredients)];
        const char *qualifier =
            qualifiers[combination / (std::size(dishes) * std::size(ingredients))];
        if (*qualifier != '\0') {
            name += std::string(" ") + qualifier;
        }
        if (round > 0) {
            name += " " + std::to_string(round + 1);
        }
        const std::string key = notebook::fileKey(text::utf8ToCp1252(name));
        const int n = ++keys[key];
        const std::string document = "rt_" + key + std::to_string(n);

        store::index::appendLine(index, store::index::recipeLine(text::utf8ToCp1252(name)));
        const int categoryCount = 1 + static_cast<int>(draw.below(3));
        std::vector<std::uint32_t> chosen;
        for (int c = 0; c < categoryCount; ++c) {
            const std::uint32_t category = draw.below(30);
            if (std::find(chosen.begin(), chosen.end(), category) == chosen.end()) {
                chosen.push_back(category);
            }
        }
        std::sort(chosen.begin(), chosen.end());
        for (const std::uint32_t category : chosen) {
            store::index::appendLine(
                index, store::index::categoryLine(text::utf8ToCp1252(categories[category])));
        }
        int textTop = 100;
        if (draw.below(5) == 0) {
            store::index::appendLine(
                index, store::index::imageLine(files::placeholderPicture, 2, 10, "120;90"));
        } else {
            const std::uint32_t which = draw.below(static_cast<std::uint32_t>(pictures.size()));
            const std::string picture = "img_" + key + std::to_string(n) + ".jpg";
            if (!writePlain(pictureDir / text::diskName(picture),
                            withComment(pictures[which], "Panelume " + std::to_string(i)))) {
                return fail(text::describeError("Não foi possível gravar", pictureDir, errno));
            }
            store::index::appendLine(index, store::index::imageLine(picture, 2, 10, "real;real"));
            textTop = 10 + heights[which];
        }
        store::index::appendLine(index, store::index::richTextLine(document, 0, textTop));
        if (!writePlain(documentDir / text::diskName(document + ".rtf"),
                        recipeDocument(name, draw))) {
            return fail(text::describeError("Não foi possível gravar", documentDir, errno));
        }
    }
    if (const text::Status written = text::atomicWrite(target / files::recipeIndex, index);
        !written) {
        return fail("Não foi possível gravar " + (target / files::recipeIndex).string() + ": "
                    + written.reason());
    }
    std::printf("%llu receitas em %s\n", count, target.string().c_str());
    return 0;
}

} // namespace pnlm
