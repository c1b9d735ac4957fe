/*
 * Checks that a detached program receives its arguments byte for byte and that a failed start
 * gives the system's reason. The first test has a shell print an argument into a FIFO, which also
 * makes the test wait for it. The second names a program that does not exist.
 */
#include "NativeName.h"
#include "Process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/stat.h>

using DV::Platform::NativeName;
using DV::Platform::Process;

namespace {

TEST(Process, ArgumentsReachTheProgramAsTheirOwnBytes)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("answer"));
    ASSERT_EQ(::mkfifo(NativeName::encode(fifo).constData(), 0600), 0);
    // The space would show a split argument, and the bytes E9, FF and FE a lossy conversion.
    const QByteArray name = "/t/caf\xE9 \xFF\xFE.txt";
    QString error;
    // The argument after the script becomes $0, so the name is $1 and the FIFO $2.
    ASSERT_TRUE(Process::startDetached(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > \"$2\""),
                                        QStringLiteral("sh"), NativeName::decode(name), fifo},
                                       &error))
        << error.toStdString();
    // Opening the FIFO waits for the program to open it for writing.
    std::ifstream in(NativeName::encode(fifo).constData(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), name.toStdString());
}

TEST(Process, ProgramThatCannotStartGivesTheReason)
{
    QString error;
    EXPECT_FALSE(Process::startDetached(QStringLiteral("/nonexistent/program"), {}, &error));
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));
}

} // namespace
