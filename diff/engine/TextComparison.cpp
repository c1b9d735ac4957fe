#include "TextComparison.h"

#include "FilePairLoader.h"
#include "LineAligner.h"
#include "LineByLinePairing.h"
#include "LineClassifier.h"

namespace DV::Diff {

std::optional<std::vector<ResultRow>> TextComparison::alignLines(const LineStore &left, const LineStore &right,
                                                                 const CommonEnds &ends, ProgressThrottle &progress)
{
    const std::optional<bool> lineByLine = LineByLinePairing::applies(left, right, ends, progress);
    if (!lineByLine)
        return std::nullopt;
    if (*lineByLine)
        return LineByLinePairing::rows(left.lineCount());
    std::optional<ClassifiedLines> lines = LineClassifier::classify(left, right, progress);
    if (!lines)
        return std::nullopt;
    return LineAligner::align(std::move(*lines), progress);
}

TextComparison::Outcome TextComparison::run(const QString &leftPath, const QString &rightPath,
                                            ProgressSink *sink, DiffDocument &document)
{
    ProgressThrottle progress(sink);
    if (sink)
        sink->initProgress(0);
    FilePairLoader loader(leftPath, rightPath);
    switch (loader.AnalyzeFiles(progress)) {
    case FilePairLoader::Outcome::Canceled:
        return Outcome::Canceled;
    case FilePairLoader::Outcome::BinaryIdentical:
        return Outcome::BinaryIdentical;
    case FilePairLoader::Outcome::BinaryDiffer:
        return Outcome::BinaryDiffer;
    case FilePairLoader::Outcome::Text:
        break;
    }
    if (sink) {
        sink->setProgress(100);
        sink->initProgress(2);
    }
    if (progress.pollNow())
        return Outcome::Canceled;
    LineStore left = loader.takeLeft();
    LineStore right = loader.takeRight();
    const CommonEnds ends = commonEnds(left, right);
    std::optional<std::vector<ResultRow>> rows = alignLines(left, right, ends, progress);
    if (!rows)
        return Outcome::Canceled;
    std::optional<DiffDocument> doc =
        DiffDocument::build(std::move(left), std::move(right), std::move(*rows), ends, progress);
    if (!doc)
        return Outcome::Canceled;
    document = std::move(*doc);
    return Outcome::Text;
}

} // namespace DV::Diff
