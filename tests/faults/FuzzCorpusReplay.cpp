// Every input under fuzz/corpus/<target>/ replayed through the fuzz target's
// own entry point: the seeds, and above all the inputs that once crashed a
// reader, hung it or let it decode past its limit (regression-*), which the
// libFuzzer build alone would otherwise run. A target reports a broken check
// by trapping or aborting, which ends this process: CTest then fails the
// case, and the line printed before each input names the one that did it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "FuzzTargets.h"

// How GoogleTest shows a target.
void PrintTo(const FuzzTarget &target, std::ostream *out)
{
    *out << target.name;
}

namespace {

const QString kCorpus = QStringLiteral(PAGORA_FUZZ_CORPUS);

void Initialise(const FuzzTarget &target)
{
    static int argc = 1;
    static char name[] = "test_fuzz_corpus";
    static char *argv[] = {name, nullptr};
    static char **args = argv;
    // The targets that have an initialiser make the process's one Qt
    // application in it; a second target in the same process uses that one.
    if (target.initialize && !QCoreApplication::instance())
        target.initialize(&argc, &args);
}

class FuzzCorpus : public ::testing::TestWithParam<FuzzTarget> {
};

TEST_P(FuzzCorpus, EveryInputOfTheCorpusPassesTheTargetsChecks)
{
    const FuzzTarget &target = GetParam();
    const QDir folder(kCorpus + QLatin1Char('/') + QLatin1String(target.name));
    const QStringList inputs = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_FALSE(inputs.isEmpty()) << "no corpus in " << qPrintable(folder.path());
    Initialise(target);
    for (const QString &input : inputs) {
        SCOPED_TRACE(qPrintable(input));
        QFile file(folder.filePath(input));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A buffer of exactly the input's size, as libFuzzer hands it, so
        // that a sanitizer build sees a read one byte past the end.
        const QByteArray bytes = file.readAll();
        const std::vector<uint8_t> data(bytes.cbegin(), bytes.cend());
        std::fprintf(stderr, "replaying %s\n", qPrintable(file.fileName()));
        const int result = target.testOneInput(data.data(), data.size());
        // 0, or -1 for an input the target declines.
        EXPECT_TRUE(result == 0 || result == -1) << result;
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzCorpus, ::testing::ValuesIn(kFuzzTargets),
                         [](const auto &info) { return std::string(info.param.name); });

// A corpus whose target was renamed or removed would silently go unplayed.
TEST(FuzzCorpusFolders, EachBelongsToATarget)
{
    QStringList targets;
    for (const FuzzTarget &target : kFuzzTargets)
        targets.append(QLatin1String(target.name));
    targets.sort();
    EXPECT_EQ(QDir(kCorpus).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), targets);
}

} // namespace
