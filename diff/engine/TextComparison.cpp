/*
 * Takes two paths through loading and then through a chain of aligners, ending with the full one,
 * to build a document. run does the loading and the stage reports; compareStores owns both stores
 * and moves them into the document once the way of pairing is settled. The steps share one
 * throttle, so a cancel comes back as an empty optional and leaves run as Outcome::Canceled.
 */
#include "TextComparison.h"

#include "FilePairLoader.h"
#include "LineAligner.h"
#include "LineByLinePairing.h"
#include "LineClassifier.h"
#include "NearIdenticalAligner.h"

namespace DV::Diff {

namespace {

// Gives the lines between the shared ends their starts; the shared ones are found when shown.
void indexMiddles(LineStore &left, LineStore &right, const CommonEnds &ends)
{
    for (LineStore *store : {&left, &right})
        store->indexLines(ends.top + 1, store->lineCount() - ends.bottom);
}

} // namespace

std::optional<DiffDocument> TextComparison::compareStores(LineStore left, LineStore right,
                                                          ProgressThrottle &progress)
{
    const CommonEnds ends = commonEnds(left, right);
    // Only the middles are compared line by line in a nearly identical pair.
    const bool middlesOnly = NearIdenticalAligner::qualifies(left, right, ends);
    indexMiddles(left, right, middlesOnly ? ends : CommonEnds{});
    const std::optional<bool> lineByLine = LineByLinePairing::applies(left, right, ends, progress);
    if (!lineByLine)
        return std::nullopt;
    if (*lineByLine)
        return DiffDocument::buildLineByLine(std::move(left), std::move(right), ends, progress);
    if (std::optional<FramedRows> rows = NearIdenticalAligner::align(left, right, ends, progress))
        return DiffDocument::build(std::move(left), std::move(right), std::move(*rows), ends, progress);
    // Empty rows mean a cancel or a pair this aligner gave up on, for instance for want of a tie;
    // only a cancel ends the comparison here.
    if (progress.isCanceled())
        return std::nullopt;
    // The full alignment works on whole files, so the shared ends need their starts now too.
    if (middlesOnly)
        indexMiddles(left, right, CommonEnds{});
    std::optional<ClassifiedLines> lines = LineClassifier::classify(left, right, progress);
    if (!lines)
        return std::nullopt;
    std::optional<std::vector<ResultRow>> rows = LineAligner::align(std::move(*lines), progress);
    if (!rows)
        return std::nullopt;
    return DiffDocument::build(std::move(left), std::move(right), std::move(*rows), ends, progress);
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
    std::optional<DiffDocument> doc = compareStores(loader.takeLeft(), loader.takeRight(), progress);
    if (!doc)
        return Outcome::Canceled;
    // The caller's document is assigned only here, so it keeps its contents on the other outcomes.
    document = std::move(*doc);
    return Outcome::Text;
}

} // namespace DV::Diff
