/*
 * Turns the start-up words into a StartupPlan that is returned to the caller; no widget is touched
 * here. ParseCommandLine has SplitCommandLine sort the words by looking at the disk, then picks
 * the plan by how many items remain. Two or more items go to ApplyCommandLinePaths, which also
 * needs the path box texts to see which side is still free.
 */
#include "CommandLine.h"

#include "FileSystem.h"
#include "ViewGlobals.h"

using DV::Platform::FileSystem;

QString CommandLineItem::path() const
{
    if (folder.isEmpty() || name.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

std::vector<CommandLineItem> CommandLine::SplitCommandLine(const QStringList &words)
{
    std::vector<CommandLineItem> items;
    for (const QString &word : words) {
        if (word.isEmpty())
            continue;
        if (FileSystem::fileExists(word)) {
            items.push_back({false, FileSystem::parentFolder(word), FileSystem::fileName(word)});
        } else if (FileSystem::folderExists(word)) {
            items.push_back({true, FileSystem::absolutePath(word), QString()});
        } else if (ViewGlobals::IsIniFileName(word)) {
            // No such file was found, so the word is kept whole as the name, and path() gives it
            // back unchanged.
            items.push_back({false, QString(), word});
        }
    }
    return items;
}

StartupPlan CommandLine::ParseCommandLine(const QStringList &arguments, const QString &leftText,
                                          const QString &rightText)
{
    StartupPlan plan;
    if (arguments.isEmpty())
        return plan;
    const std::vector<CommandLineItem> items = SplitCommandLine(arguments);
    if (items.empty()) {
        // Words were given but none was usable; an empty argument list keeps the default plan
        // instead.
        plan.closeAtOnce = true;
        return plan;
    }
    if (items.size() >= 2) {
        ApplyCommandLinePaths(items, plan, leftText, rightText);
        return plan;
    }
    const CommandLineItem &item = items.front();
    if (item.isFolder) {
        plan.setLeft = true;
        plan.left = item.folder;
        return plan;
    }
    const QString path = item.path();
    if (ViewGlobals::IsIniFileName(path)) {
        plan.iniPath = path;
        plan.closeAtOnce = true;
    } else if (path.size() >= 4 && path.endsWith(QLatin1String(".snp"), Qt::CaseInsensitive)) {
        plan.lastAction = StartupPlan::LaLeftSnapshot;
        plan.setLeft = true;
        plan.left = path;
        plan.startTimer = true;
    } else {
        // For /a/x.txt the left side becomes /a and the filter x.txt.
        plan.setLeft = plan.setFilter = true;
        plan.left = item.folder;
        plan.filter = item.name;
    }
    return plan;
}

void CommandLine::ApplyCommandLinePaths(const std::vector<CommandLineItem> &items, StartupPlan &plan,
                                        const QString &leftText, const QString &rightText)
{
    plan.startTimer = true;
    // Two files fill file1 and file2 and leave the set flags false; a mixed pair falls through to
    // the general case.
    if (items.size() == 2 && items[0].isFolder == items[1].isFolder) {
        if (items[0].isFolder) {
            plan.setLeft = plan.setRight = true;
            plan.left = items[0].folder;
            plan.right = items[1].folder;
            plan.lastAction = StartupPlan::LaCompareFolders;
        } else {
            plan.file1 = items[0].path();
            plan.file2 = items[1].path();
            plan.lastAction = StartupPlan::LaCompareFiles;
        }
        return;
    }
    QString left = leftText, right = rightText, filter;
    // Takes the first free side, left before right; once both hold text, further folders are
    // dropped.
    auto place = [&](const QString &folder) {
        if (left.isEmpty())
            left = folder;
        else if (right.isEmpty())
            right = folder;
    };
    // Folders go first, so they win a side over a file's parent whatever the word order. With
    // empty boxes, /c/x.txt /a /b gives left /a, right /b and filter x.txt.
    for (const CommandLineItem &item : items)
        if (item.isFolder)
            place(item.folder);
    for (const CommandLineItem &item : items) {
        if (item.isFolder)
            continue;
        place(item.folder);
        if (!filter.isEmpty())
            filter += QStringLiteral(", ");
        filter += item.name;
    }
    plan.setLeft = plan.setRight = plan.setFilter = true;
    plan.left = left;
    plan.right = right;
    plan.filter = filter;
    plan.lastAction = StartupPlan::LaCompareFolders;
}
