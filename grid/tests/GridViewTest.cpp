/*
 * Exercises the grid through QtTest slots, each building its own sources, models and views on the
 * stack, so the slots share no state. Data goes from a source (a GridTable or a small GridSource
 * subclass) into a GridModel and is read back through model roles, the two table views of a
 * GridView, painted pixels or a printed PDF. Slots whose names end in _data supply the rows for
 * the slot of the same name. Where a test clicks or looks at pixels, the window must be shown and
 * exposed first, as cell rectangles and painting depend on it.
 */
#include "GridDelegate.h"
#include "GridTable.h"
#include "GridView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

using namespace DV;

namespace {

// A million-row source that keeps one number per row, the way large grids hold their rows.
class NumberSource : public GridSource {
public:
    // Tests fill this directly, so rows added after the source is attached reach the model only
    // through notifyRowsAppended.
    std::vector<int64_t> values;

    int rowCount() const override { return int(values.size()); }
    int columnCount() const override { return 3; }
    // Builds the cell from the row number on demand: column 0 shows the number, the others a text
    // such as "r5c2". An even value leaves cell.back as it was handed in.
    void cell(int row, int column, GridCell &cell) const override
    {
        const int64_t v = values[size_t(row)];
        cell.text = column == 0 ? QString::number(v) : QStringLiteral("r%1c%2").arg(row).arg(column);
        if (v % 2)
            cell.back = Qt::red;
    }
    // Column 0 sorts by the number itself, since as texts "10" would come before "9". The other
    // columns use the base class's key.
    QVariant sortKey(int row, int column) const override
    {
        return column == 0 ? QVariant(qlonglong(values[size_t(row)])) : GridSource::sortKey(row, column);
    }
};

// Reads a column in the order the model shows it, so after a sort the list gives the sorted order,
// not that of the source.
QStringList columnTexts(const GridModel &model, int column)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.data(model.index(r, column), Qt::DisplayRole).toString();
    return texts;
}

} // namespace

// QtTest runs the private slots in the order they are declared here. A new test needs a
// declaration in this section to be run.
class GridViewTest : public QObject {
    Q_OBJECT

private slots:
    void cellRoles();
    void headRowsStayAboveBody();
    void hiddenColumnsAndWidths();
    void sortRows_data();
    void sortRows();
    void sortKeepsAppendedRows();
    void rowBlockSelection();
    void cellBlockSelection();
    void comboCellEditsThroughCombo();
    void buttonCellReportsClick();
    void printsToPdf();
    void printLayoutPagesAgree_data();
    void printLayoutPagesAgree();
    void millionRowsFillQuickly();
    void longTextIsPaintedByItsStart();
    void longTextRunsOnOverEmptyCells();
};

// Sets cell properties through the table and reads each one back through the model role that
// carries it.
void GridViewTest::cellRoles()
{
    GridTable table(3);
    table.setRowCount(2);
    table.setText(0, 1, QStringLiteral("a.txt"));
    // The two numbers after the row are the first and last column, both included: 0 to 2 colours
    // three cells, which is why column 2 is the one checked below.
    table.setColours(0, 0, 2, QColor(0, 0, 160), Qt::white);
    table.setBorders(1, 0, 0, BorderLeft | BorderBottom);
    table.setAlignment(1, 2, Qt::AlignRight | Qt::AlignVCenter);
    table.setToolTip(1, 2, QStringLiteral("tip"));
    GridModel model;
    model.setSource(&table);

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("a.txt"));
    QCOMPARE(model.data(model.index(0, 2), Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 0, 160));
    QCOMPARE(model.data(model.index(0, 2), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    // A cell without a colour of its own must give an invalid variant, not a default brush, so
    // that the view's own background applies.
    QVERIFY(!model.data(model.index(1, 1), Qt::BackgroundRole).isValid());
    QCOMPARE(model.data(model.index(1, 0), GridModel::BordersRole).toInt(), BorderLeft | BorderBottom);
    QCOMPARE(model.data(model.index(1, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(model.data(model.index(1, 2), Qt::ToolTipRole).toString(), QStringLiteral("tip"));
    // Cells are read-only until setEditable is called for them.
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));

    QPixmap picture(8, 8);
    // A new QPixmap has undefined content until it is filled.
    picture.fill(Qt::green);
    table.setPicture(1, 1, picture);
    // No setKind call is made: setting a picture must itself turn the cell into a Picture cell.
    QCOMPARE(model.data(model.index(1, 1), GridModel::KindRole).toInt(), int(CellKind::Picture));
    QVERIFY(!model.data(model.index(1, 1), Qt::DecorationRole).value<QPixmap>().isNull());
}

// The captions belong to whichever part is on top: the body's own header while there are no head
// rows, the head view once there are.
void GridViewTest::headRowsStayAboveBody()
{
    GridView grid;
    GridTable head(4), body(4);
    head.setHeaderText(1, QStringLiteral("Size"));
    grid.setBodySource(&body);
    // The grid is never shown here, so isVisible would be false for both views. isVisibleTo tells
    // whether a view would appear if the grid did.
    QVERIFY(!grid.headView()->isVisibleTo(&grid));
    QVERIFY(grid.bodyView()->horizontalHeader()->isVisibleTo(&grid));

    head.setRowCount(2);
    grid.setHeadSource(&head);
    grid.setHeadRowHeight(1, 48);
    QVERIFY(grid.headView()->isVisibleTo(&grid));
    QVERIFY(!grid.bodyView()->horizontalHeader()->isVisibleTo(&grid));
    // Measured with both head rows showing, the second of them 48 high, as the base for the
    // comparison below.
    const int tall = grid.headView()->height();
    grid.setHeadRowHidden(1, true);
    QVERIFY(grid.isHeadRowHidden(1));
    // The head view must be just as tall as its visible rows need: hiding the row of 48 takes
    // exactly 48 off.
    QCOMPARE(grid.headView()->height(), tall - 48);
    QCOMPARE(grid.headModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Size"));
}

// Column changes made through the grid must reach the head view as well as the body.
void GridViewTest::hiddenColumnsAndWidths()
{
    GridView grid;
    GridTable head(4), body(4);
    head.setRowCount(1);
    body.setRowCount(3);
    grid.setHeadSource(&head);
    grid.setBodySource(&body);
    grid.setColumnWidth(2, 77);
    grid.setColumnHidden(3, true);
    QCOMPARE(grid.columnWidth(2), 77);
    QCOMPARE(grid.headView()->columnWidth(2), 77);
    QVERIFY(grid.isColumnHidden(3));
    QVERIFY(grid.headView()->isColumnHidden(3));
    // Resizes in the head's header, as dragging a caption's edge would. The grid must report 55
    // too, so widths are carried from the head to the body and not just the other way.
    grid.headView()->horizontalHeader()->resizeSection(1, 55);
    QCOMPARE(grid.columnWidth(1), 55);
}

void GridViewTest::sortRows_data()
{
    // The column names and types must match the QFETCH lines in sortRows, or the fetch fails when
    // the test runs. A last row of -1 means up to the end.
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("expected");

    // Compared as texts, the result would be 10, 100, 9.
    QTest::newRow("numbers, not texts") << QVariantList{10, 9, 100} << int(Qt::AscendingOrder) << 0 << -1
                                        << QStringList{"9", "10", "100"};
    QTest::newRow("descending") << QVariantList{10, 9, 100} << int(Qt::DescendingOrder) << 0 << -1
                                << QStringList{"100", "10", "9"};
    // An invalid variant shows as an empty text and must come before any number when ascending.
    QTest::newRow("empty values first") << QVariantList{5, QVariant(), 1} << int(Qt::AscendingOrder) << 0 << -1
                                        << QStringList{"", "1", "5"};
    // Only rows 1 to 2, both included, are sorted: of 3, 2, 1, 0 the middle pair becomes 1, 2,
    // while 3 and 0 stay in place.
    QTest::newRow("block only") << QVariantList{3, 2, 1, 0} << int(Qt::AscendingOrder) << 1 << 2
                                << QStringList{"3", "1", "2", "0"};
    QTest::newRow("texts ignore case") << QVariantList{"b", "A", "c"} << int(Qt::AscendingOrder) << 0 << -1
                                       << QStringList{"A", "b", "c"};
}

void GridViewTest::sortRows()
{
    QFETCH(QVariantList, keys);
    QFETCH(int, order);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, expected);

    // Column 0 shows the key; the sort reads column 1, which holds the typed value.
    class KeySource : public GridSource {
    public:
        QVariantList keys;
        int rowCount() const override { return int(keys.size()); }
        int columnCount() const override { return 2; }
        void cell(int row, int, GridCell &cell) const override { cell.text = keys[row].toString(); }
        QVariant sortKey(int row, int) const override { return keys[row]; }
    } source;
    source.keys = keys;
    GridModel model;
    model.setSource(&source);
    // The order travels through the data table as an int and is turned back into the enum here.
    model.sortRows(1, Qt::SortOrder(order), first, last);
    QCOMPARE(columnTexts(model, 0), expected);
}

// A sort orders the rows present at the time. Rows appended later go to the end of the view and
// are not sorted in.
void GridViewTest::sortKeepsAppendedRows()
{
    GridTable table(1);
    GridModel model;
    model.setSource(&table);
    // appendRow gives the number of the new row, which setText then fills.
    for (const char *t : {"c", "a"})
        table.setText(table.appendRow(), 0, QString::fromLatin1(t));
    model.sortRows(0, Qt::AscendingOrder);
    table.setText(table.appendRow(), 0, QStringLiteral("b"));
    // "b" stays behind "c", although sorting again would move it between the two.
    QCOMPARE(columnTexts(model, 0), (QStringList{"a", "c", "b"}));
    // The first row shown is "a", which was appended second and so is source row 1.
    QCOMPARE(model.sourceRow(0), 1);
    // Clearing the source must also drop the row order left by the sort, or the model would still
    // count rows that are gone.
    table.clear();
    QCOMPARE(model.rowCount(), 0);
}

void GridViewTest::rowBlockSelection()
{
    GridView grid;
    GridTable body(3);
    body.setRowCount(10);
    grid.setBodySource(&body);
    // -2 is no row number, so an output that selectedRows leaves unwritten cannot pass for a
    // result.
    int first = -2, last = -2;
    QVERIFY(!grid.selectedRows(first, last));
    grid.selectRows(2, 6);
    QVERIFY(grid.selectedRows(first, last));
    QCOMPARE(first, 2);
    QCOMPARE(last, 6);
    // Row 4 lies inside the block, which shows that the rows between the ends are selected too.
    QVERIFY(grid.bodyView()->selectionModel()->isRowSelected(4, {}));
    QCOMPARE(grid.bodyView()->selectionMode(), QAbstractItemView::ContiguousSelection);
    // The grid has rows 0 to 9. The request is refused as a whole instead of being cut to 8 to 9.
    grid.selectRows(8, 20); // out of range: unchanged
    QVERIFY(grid.selectedRows(first, last));
    QCOMPARE(first, 2);
}

// In Cells mode single items can be selected, and the current cell keeps its column as well as its
// row.
void GridViewTest::cellBlockSelection()
{
    GridView grid;
    GridTable body(3);
    body.setRowCount(4);
    grid.setBodySource(&body);
    grid.setSelection(GridView::Selection::Cells);
    QCOMPARE(grid.bodyView()->selectionBehavior(), QAbstractItemView::SelectItems);
    grid.setCurrentCell(3, 2);
    QCOMPARE(grid.currentRow(), 3);
    QCOMPARE(grid.currentColumn(), 2);
}

// Drives the delegate by hand through the steps a view takes for an edit: create the editor, load
// it from the model, store the choice back.
void GridViewTest::comboCellEditsThroughCombo()
{
    GridTable table(2);
    table.setRowCount(1);
    table.setKind(0, 1, CellKind::Combo, {QStringLiteral("Snap"), QStringLiteral("Sync")});
    table.setEditable(0, 1, true);
    // Differs from the choice "Sync" in case, to check that the editor still finds the matching
    // entry.
    table.at(0, 1).text = QStringLiteral("sync");
    GridModel model;
    model.setSource(&table);
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    GridDelegate delegate;
    // Owns the editor created below and deletes it at the end of the test.
    QWidget parent;
    const QModelIndex index = model.index(0, 1);
    QWidget *editor = delegate.createEditor(&parent, QStyleOptionViewItem(), index);
    auto *combo = qobject_cast<QComboBox *>(editor);
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    delegate.setEditorData(combo, index);
    QCOMPARE(combo->currentText(), QStringLiteral("Sync"));
    // Entry 0 is "Snap", so storing the editor must change the table's text from "sync" to "Snap".
    combo->setCurrentIndex(0);
    delegate.setModelData(combo, &model, index);
    QCOMPARE(table.at(0, 1).text, QStringLiteral("Snap"));

    // Without the editable mark the model itself must refuse the write, even when it is called
    // without a view, and leave the text alone.
    table.setEditable(0, 1, false);
    QVERIFY(!model.setData(index, QStringLiteral("Sync"), Qt::EditRole));
    QCOMPARE(table.at(0, 1).text, QStringLiteral("Snap"));
}

void GridViewTest::buttonCellReportsClick()
{
    GridView grid;
    GridTable body(2);
    body.setRowCount(3);
    body.setKind(1, 1, CellKind::Button);
    body.setText(1, 1, QStringLiteral("..."));
    grid.setBodySource(&body);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicked(&grid, &GridView::buttonClicked);
    // visualRect gives viewport coordinates, so the clicks must be sent to the viewport and not to
    // the view around it.
    const QRect rect = grid.bodyView()->visualRect(grid.bodyModel()->index(1, 1));
    QTest::mouseClick(grid.bodyView()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().at(0).toInt(), 1);
    QCOMPARE(clicked.first().at(1).toInt(), 1);
    // Row 2 has a plain cell in the same column. Clicking it must not add a signal, so the count
    // stays at 1.
    QTest::mouseClick(grid.bodyView()->viewport(), Qt::LeftButton, {},
                      grid.bodyView()->visualRect(grid.bodyModel()->index(2, 1)).center());
    QCOMPARE(clicked.count(), 1);
}

void GridViewTest::printsToPdf()
{
    QTemporaryDir dir;
    GridView grid;
    GridTable head(3);
    NumberSource body;
    // 400 rows are more than one page holds, which the page count below relies on.
    body.values.resize(400);
    std::iota(body.values.begin(), body.values.end(), 0);
    head.setRowCount(1);
    head.setText(0, 1, QStringLiteral("Left Side"));
    grid.setHeadSource(&head);
    grid.setBodySource(&body);
    grid.setColumnHidden(2, true);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    printer.setOutputFileName(path);
    const int pages = grid.print(&printer, QStringLiteral("Result"));
    QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    QFile pdf(path);
    // The printer object still exists here, so the file must have been written by the time print
    // returns.
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(4) == "%PDF");
}

// Covers a printout that fits on one page and two long ones, with and without header lines and
// head rows, as each changes the room left for body rows.
void GridViewTest::printLayoutPagesAgree_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("headerLines");
    QTest::addColumn<bool>("headRows");
    QTest::newRow("one page") << 3 << 4 << false;
    QTest::newRow("many pages, header and footer") << 900 << 4 << false;
    QTest::newRow("many pages, head rows, no header") << 900 << 0 << true;
}

void GridViewTest::printLayoutPagesAgree()
{
    QFETCH(int, rows);
    QFETCH(int, headerLines);
    QFETCH(bool, headRows);
    QTemporaryDir dir;
    GridView grid;
    GridTable head(3);
    NumberSource body;
    body.values.resize(size_t(rows));
    std::iota(body.values.begin(), body.values.end(), 0);
    head.setRowCount(2);
    grid.setHeadSource(&head);
    grid.setBodySource(&body);
    GridPrintLayout layout;
    for (int i = 0; i < headerLines; ++i)
        layout.header.push_back({QStringLiteral("Line %1").arg(i), i ? 10 : 16, i == 0, Qt::AlignHCenter});
    layout.footerLeft = QStringLiteral("Monday, January 05, 2026");
    // The markers stay unfilled here, because page number and total are known only while printing.
    layout.footerRight = QStringLiteral("Page %1 of %2");
    layout.firstColumn = 1;
    layout.headRows = headRows;
    grid.setPrintLayout(layout);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("layout.pdf"));
    printer.setOutputFileName(path);
    const int pages = grid.print(&printer);
    QVERIFY(pages >= 1);
    // Ties the page count to the data rows: 3 rows must give one page, 900 must give several.
    QCOMPARE(pages > 1, rows > 100);
    // The counting pass and the printing pass must agree, or the footers name a wrong total.
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    // The class [^>] keeps the match inside one PDF dictionary, which ends with ">>", so the count
    // found is that of the page tree itself.
    const QRegularExpression count(QStringLiteral("/Type /Pages[^>]*/Count (\\d+)"));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search.
    const QRegularExpressionMatch match = count.match(QString::fromLatin1(data));
    QVERIFY(match.hasMatch());
    QCOMPARE(match.captured(1).toInt(), pages);
}

// Fills a visible grid in batches, as a running job would, and checks that neither adding rows nor
// scrolling costs time for each row in the view.
void GridViewTest::millionRowsFillQuickly()
{
    GridView grid;
    NumberSource body;
    grid.setBodySource(&body);
    grid.resize(600, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QElapsedTimer timer;
    timer.start();
    const int rows = 1'000'000;
    // Reserving at once keeps the vector from moving its content while the clock runs.
    body.values.reserve(rows);
    for (int batch = 0; batch < 10; ++batch) {
        const int first = int(body.values.size());
        for (int i = 0; i < rows / 10; ++i)
            body.values.push_back(rows - int64_t(body.values.size()));
        // Called once the rows are in the vector, with the first and last new row: 0 to 99999 for
        // the first batch.
        body.notifyRowsAppended(first, int(body.values.size()) - 1);
        // Lets the view react to each batch within the measured time.
        QCoreApplication::processEvents();
    }
    grid.scrollToRow(rows - 1);
    QCoreApplication::processEvents();
    // The limit covers filling and scrolling. The sort comes after it and is not timed.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(grid.bodyModel()->rowCount(), rows);
    QCOMPARE(grid.bodyModel()->data(grid.bodyModel()->index(rows - 1, 0), Qt::DisplayRole).toString(),
             QStringLiteral("1"));
    grid.sortRows(0, Qt::AscendingOrder);
    QCOMPARE(grid.bodyModel()->data(grid.bodyModel()->index(0, 0), Qt::DisplayRole).toString(),
             QStringLiteral("1"));
}

// Laying out a text of many million characters is slow and can crash; only its start is painted.
void GridViewTest::longTextIsPaintedByItsStart()
{
    // Makes the protected initStyleOption callable, so the text chosen for painting can be checked
    // without painting.
    struct Delegate : GridDelegate {
        using GridDelegate::initStyleOption;
    };
    GridTable table(2);
    table.setRowCount(2);
    table.setText(0, 1, QString(200000, u'x'));
    // Exactly at the limit: the text must stay whole and get no mark. The longer one above is cut
    // to the limit and then marked.
    table.setText(1, 1, QString(GridDelegate::PaintedTextLimit, u'y'));
    GridModel model;
    model.setSource(&table);
    Delegate delegate;
    QStyleOptionViewItem option;
    delegate.initStyleOption(&option, model.index(0, 1));
    QCOMPARE(option.text, QString(GridDelegate::PaintedTextLimit, u'x') + GridDelegate::ContinuesMark);
    delegate.initStyleOption(&option, model.index(1, 1));
    QCOMPARE(option.text, QString(GridDelegate::PaintedTextLimit, u'y'));
    GridView view;
    view.setBodySource(&table);
    view.resize(400, 200);
    // grab renders the widget without showing it, so the long texts also pass through the real
    // painting code.
    QVERIFY(!view.grab().isNull());
}

// Whether the red of the long texts shows anywhere inside the rectangle.
bool showsRed(const QImage &image, const QRect &rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits let through slightly blended edges of red letters but not the paler ones:
            // (255, 128, 128), halfway to white, does not count.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                return true;
        }
    return false;
}

void GridViewTest::longTextRunsOnOverEmptyCells()
{
    const QString message = QStringLiteral("Adding    : /data/out/synced/a/rather/long/path/name.txt");
    GridTable table(4);
    table.setRowCount(4);
    // White background and red text in all cells, so red inside a cell can only come from a text
    // drawn there.
    for (int row = 0; row < 4; ++row)
        table.setColours(row, 0, 3, Qt::white, Qt::red);
    table.setText(0, 0, message);                       // empty cells to its right: runs on
    table.setText(1, 0, message);                       // its neighbour has text: cut
    table.setText(1, 1, QStringLiteral("x"));
    table.setText(2, 0, message);                       // right-aligned: cut
    table.setAlignment(2, 0, Qt::AlignRight | Qt::AlignVCenter);
    table.setText(3, 1, QStringLiteral("short"));       // fits: nothing runs on
    GridView view;
    view.setBodySource(&table);
    // At 60 pixels a column, the message needs several columns, while "short" fits into one.
    for (int column = 0; column < 4; ++column)
        view.setColumnWidth(column, 60);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTableView *body = view.bodyView();
    const QImage image = body->viewport()->grab().toImage();
    // Converts a cell's rectangle to image pixels and takes one pixel off each side to leave out
    // the cell edges. At a ratio of 2, a cell 60 wide starting at x 60 covers pixels 120 to 239,
    // of which 121 to 238 are searched.
    const auto cellRect = [&](int row, int column) {
        const QRect r = body->visualRect(view.bodyModel()->index(row, column));
        return QRect(r.topLeft() * image.devicePixelRatio(), r.size() * image.devicePixelRatio()).adjusted(1, 1, -1, -1);
    };
    QVERIFY(showsRed(image, cellRect(0, 0)));
    QVERIFY(showsRed(image, cellRect(0, 1)));
    QVERIFY(showsRed(image, cellRect(0, 2)));
    // The cell's own "x" is red as well, so the first 20 pixels are skipped. Red beyond them would
    // come from the message.
    QVERIFY(!showsRed(image, cellRect(1, 1).adjusted(20, 0, 0, 0)));
    QVERIFY(!showsRed(image, cellRect(2, 1)));
    QVERIFY(!showsRed(image, cellRect(3, 2)));
}

// Creates the QApplication the widgets need and runs the slots. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(GridViewTest)
#include "GridViewTest.moc"
