// Generates text pairs for the line comparison benchmark, and compares a pair.
//
//   dvdiff_bench generate <kind> <lines> <left> <right>
//   dvdiff_bench align <left> <right>      the comparison alone: "rows=<n> rss_mb=<peak MB>"
//   dvdiff_bench window <left> <right>     the program as a user starts it, off screen: the
//                                          application, the progress window, the comparison,
//                                          the grids loaded and painted once, then the exit

#include "MainWindow.h"
#include "TextComparison.h"

#include "DVError.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace DV::Diff;

namespace {

// Source-like lines: a pool of common lines (braces, blank lines, returns) and numbered
// statements, so that many lines repeat and most others are unique.
class SourceText {
public:
    explicit SourceText(uint32_t seed) : m_rng(seed) {}

    QByteArray line()
    {
        static const char *const common[] = {
            "{", "}", "", "    }", "    {", "        break;", "    return result;",
            "        ++count;", "#include <vector>", "    // keep going", "        continue;",
            "    } else {", "namespace {", "} // namespace", "        return false;",
        };
        const int roll = int(m_rng() % 100);
        if (roll < 35)
            return common[m_rng() % std::size(common)];
        const uint32_t id = m_next++;
        switch (roll % 4) {
        case 0: return QByteArray("    int value") + QByteArray::number(id) + " = compute(" + QByteArray::number(id % 97) + ");";
        case 1: return QByteArray("        if (item") + QByteArray::number(id) + ".isValid())";
        case 2: return QByteArray("    // Handles case ") + QByteArray::number(id) + " of the table";
        default: return QByteArray("void function") + QByteArray::number(id) + "(Context &context)";
        }
    }

    uint32_t random(uint32_t bound) { return m_rng() % bound; }

private:
    std::mt19937 m_rng;
    uint32_t m_next = 0;
};

std::vector<QByteArray> sourceLines(SourceText &text, int64_t count)
{
    std::vector<QByteArray> lines;
    lines.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i)
        lines.push_back(text.line());
    return lines;
}

// A few percent of lines changed, inserted or deleted.
std::vector<QByteArray> edited(const std::vector<QByteArray> &base, SourceText &text)
{
    std::vector<QByteArray> out;
    out.reserve(base.size() + base.size() / 50);
    for (const QByteArray &line : base) {
        const uint32_t roll = text.random(100);
        if (roll == 0)
            continue;
        if (roll == 1)
            out.push_back(text.line());
        out.push_back(roll == 2 ? line + " // changed" : roll == 3 ? line.toUpper() : line);
    }
    return out;
}

std::vector<QByteArray> movedBlocks(std::vector<QByteArray> lines, SourceText &text)
{
    for (int move = 0; move < 20 && lines.size() > 1000; ++move) {
        const size_t length = 50 + text.random(450);
        const size_t from = text.random(uint32_t(lines.size() - length));
        std::vector<QByteArray> block(lines.begin() + from, lines.begin() + from + length);
        lines.erase(lines.begin() + from, lines.begin() + from + length);
        const size_t to = text.random(uint32_t(lines.size()));
        lines.insert(lines.begin() + to, block.begin(), block.end());
    }
    return lines;
}

// Token k's two copies straddle the first copy of token k + 1, so every gap pass peels off
// only the last lines of the stretch: about n / 2 passes.
std::vector<QByteArray> chainLines(int64_t count)
{
    std::vector<QByteArray> lines{"chain start"};
    const int64_t tokens = count / 2;
    lines.push_back("token 0");
    for (int64_t k = 1; k < tokens; ++k) {
        lines.push_back("token " + QByteArray::number(k));
        lines.push_back("token " + QByteArray::number(k - 1));
    }
    lines.push_back("chain end");
    return lines;
}

bool writeLines(const QString &path, const std::vector<QByteArray> &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (const QByteArray &line : lines) {
        block += line;
        block += '\n';
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    return file.write(block) == block.size();
}

std::vector<QByteArray> uniqueLines(int64_t count)
{
    std::vector<QByteArray> lines;
    lines.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i)
        lines.push_back("unique line " + QByteArray::number(i) + " of the shuffled text");
    return lines;
}

// Ten texts in random order; the other file changes, inserts or drops one line in fifty.
std::pair<std::vector<QByteArray>, std::vector<QByteArray>> repeatedLines(int64_t count, SourceText &text)
{
    const auto pick = [&] { return "repeated text " + QByteArray::number(text.random(10)); };
    std::vector<QByteArray> left, right;
    for (int64_t i = 0; i < count; ++i)
        left.push_back(pick());
    for (const QByteArray &line : left) {
        const uint32_t roll = text.random(50);
        if (roll == 0)
            continue;
        if (roll == 1)
            right.push_back(pick());
        right.push_back(roll == 2 ? pick() : line);
    }
    return {left, right};
}

int generate(const QString &kind, int64_t count, const QString &leftPath, const QString &rightPath)
{
    SourceText text(12345);
    std::vector<QByteArray> left, right;
    if (kind == "chained") {
        left = chainLines(count);
        right = left;
        right[right.size() / 3] += " (edited)";
    } else if (kind == "shuffled") {
        left = uniqueLines(count);
        right = left;
        std::shuffle(right.begin(), right.end(), std::mt19937(7));
    } else if (kind == "repeated") {
        std::tie(left, right) = repeatedLines(count, text);
    } else {
        left = sourceLines(text, count);
        right = left;
        if (kind == "changed")
            right = edited(left, text);
        else if (kind == "moved")
            right = movedBlocks(edited(left, text), text);
        else if (kind == "reversed")
            std::reverse(right.begin(), right.end());
        else if (kind == "insert")
            right.insert(right.begin(), "// one line inserted at the top");
        else if (kind == "delete")
            right.erase(right.begin() + ptrdiff_t(right.size() / 2));
        else if (kind == "edit")
            right[right.size() / 2] += " // edited in place";
        else if (kind != "identical")
            return 2;
    }
    return writeLines(leftPath, left) && writeLines(rightPath, right) ? 0 : 1;
}

// Ends with 0 for a shown text pair, whether or not the files differ.
int window(int argc, char **argv, const QString &leftPath, const QString &rightPath)
{
    QApplication app(argc, argv);
    DV::Diff::MainWindow window;
    if (const std::optional<int> exitCode = window.start({"/1:" + leftPath, "/2:" + rightPath}))
        return *exitCode;
    window.show();
    QApplication::processEvents();
    window.repaint();
    return 0;
}

int align(const QString &leftPath, const QString &rightPath)
{
    DiffDocument document;
    try {
        if (TextComparison::run(leftPath, rightPath, nullptr, document) != TextComparison::Outcome::Text)
            return 1;
    } catch (const DV::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows=%lld rss_mb=%.1f\n", static_cast<long long>(document.rowCount()),
                double(usage.ru_maxrss) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // No application object unless the window is shown: the comparison needs none.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 6 && args[1] == "generate")
        return generate(args[2], args[3].toLongLong(), args[4], args[5]);
    if (args.size() == 4 && args[1] == "align")
        return align(args[2], args[3]);
    if (args.size() == 4 && args[1] == "window")
        return window(argc, argv, args[2], args[3]);
    std::fprintf(stderr, "usage: dvdiff_bench generate <changed|moved|reversed|shuffled|repeated|insert|delete|edit|"
                         "identical|chained> <lines> <left> <right>\n"
                         "       dvdiff_bench align|window <left> <right>\n");
    return 2;
}
