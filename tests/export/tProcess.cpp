// A long job's progress without a window: callbacks, the modulo rule, Cancel and Stop, the log.

#include "QtPrinters.h"
#include "export/cProcess.h"
#include "platform/Messenger.h"

#include <gtest/gtest.h>

namespace {

TEST(Process, ProgressAndMessagesGoToTheCallbacksWithoutAWindow)
{
    // An empty factory means the process opens no progress window, so progress and messages can
    // only reach the callbacks set below.
    SetProgressWindowFactory({});
    SetNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
    TProcess process;
    QList<int> percents;
    QStringList messages;
    process.OnProgress = [&](TProcess&, int percent) { percents << percent; };
    process.OnMessage = [&](TProcess&, const QString& text) { messages << text; };
    process.Start();
    process.SetProgress(5);  // no steps known: no percentage
    process.Max = 8;
    for (int step : {1, 2, 4, 8, 9})
        process.SetProgress(step);
    process.SetMessage("Exporting...");
    process.Cancel();
    EXPECT_TRUE(process.IsCancelled());
    process.Finish();
    // Percent is position modulo Max, times 100 over Max, rounded down: 1 gives 12, 2 gives 25, 4
    // gives 50, 8 wraps to 0 and 9 to 1, giving 12; the earlier 5, set before Max, gave nothing.
    EXPECT_EQ(percents, (QList<int>{12, 25, 50, 0, 12})) << "positions wrap at Max";
    EXPECT_EQ(messages, QStringList{"Exporting..."});
    // SetMessage and Cancel add no log lines, so Start and Finish account for both entries.
    ASSERT_EQ(process.Log.size(), 2);
    EXPECT_TRUE(process.Log[0].startsWith("Start: "));
    EXPECT_TRUE(process.Log[1].startsWith("End  : "));
    process.Start();
    EXPECT_FALSE(process.IsCancelled()) << "a new start forgets the old cancel";
    process.Stop();
    EXPECT_TRUE(process.IsCancelled());
    SetNowForTesting(QDateTime());
}

}  // namespace
