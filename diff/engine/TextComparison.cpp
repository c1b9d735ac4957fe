#include "TextComparison.h"

#include "FilePairLoader.h"
#include "LineAligner.h"
#include "LineClassifier.h"

namespace DV::Diff {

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
    std::optional<ClassifiedLines> lines = LineClassifier::classify(left, right, progress);
    if (!lines)
        return Outcome::Canceled;
    std::optional<std::vector<ResultRow>> rows = LineAligner::align(std::move(*lines), progress);
    if (!rows)
        return Outcome::Canceled;
    std::optional<DiffDocument> doc =
        DiffDocument::build(std::move(left), std::move(right), std::move(*rows), progress);
    if (!doc)
        return Outcome::Canceled;
    document = std::move(*doc);
    return Outcome::Text;
}

} // namespace DV::Diff
