// Barcodes read from live frames: the agreeing-frames rule over sequences of decodes, and the decode
// queue fed by a fake frame source with pictures the barcode library drew.

#include "online/OnlineTestSupport.h"
#include "online/cBarcodeCamera.h"

#include <gtest/gtest.h>

#include <QTest>

static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Frames a test shows one by one.
class TFakeFrames : public TFrameSource {
public:
    bool Running = false;
    void Start() override { Running = true; }
    void Stop() override { Running = false; }
    void Show(const QImage& frame) { emit FrameArrived(frame); }
};

// The codes each decode read, blank-separated per decode and "|" between decodes; what each decode took.
QStringList Agree(const QString& decodes)
{
    TCodeAgreement agreement;
    QStringList taken;
    for (const QString& decode : decodes.split(u'|')) {
        QList<TScanResult> codes;
        for (const QString& digits : decode.split(u' ', Qt::SkipEmptyParts))
            codes << ReadBarcodeDigits(digits);
        QStringList now;
        for (const TScanResult& code : agreement.Take(codes))
            now << code.Data;
        taken << now.join(u' ');
    }
    return taken;
}

TEST(CodeAgreement, ACodeIsTakenOnceTwoDecodesInARowReadIt)
{
    const QString a = "9780306406157", b = "9780804429573", grocery = "4006381333931";
    struct {
        const char* Name;
        QString Decodes;
        QStringList Taken;
    } cases[] = {
        {"two in a row", a + "|" + a, {"", a}},
        {"noise never agrees", a + "|" + b + "|" + a + "||" + b, {"", "", "", "", ""}},
        {"held in view: taken once", a + "|" + a + "|" + a + "|" + a, {"", a, "", ""}},
        {"a blurred frame does not retake it", a + "|" + a + "||" + a + "|" + a, {"", a, "", "", ""}},
        {"taken again after it was out of sight",
         a + "|" + a + "||||||" + a + "|" + a,
         {"", a, "", "", "", "", "", "", a}},
        {"two books at once", a + " " + b + "|" + b + " " + a, {"", b + " " + a}},
        {"the other code is no ISBN", grocery + "|" + grocery, {"", grocery}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Agree(c.Decodes), c.Taken) << c.Name;
}

TEST(BarcodeCamera, FramesAreDecodedOneAtATimeAndTwoAgreeingDecodesGiveTheIsbn)
{
    TFakeFrames frames;
    TBarcodeCamera camera;
    camera.Watch(frames);
    QList<TScanResult> taken;
    QObject::connect(&camera, &TBarcodeCamera::CodeTaken, [&](const TScanResult& code) { taken << code; });
    const auto decoded = [&] { return QTest::qWaitFor([&] { return !camera.Decoding(); }, 10000); };
    const QImage book = BarcodePicture({"9780306406157"});

    // Frames that come while one is being decoded are dropped.
    frames.Show(book);
    frames.Show(book);
    frames.Show(book);
    EXPECT_TRUE(camera.Decoding());
    EXPECT_EQ(camera.DroppedFrames(), 2);
    ASSERT_TRUE(decoded());
    EXPECT_TRUE(taken.isEmpty());

    frames.Show(book);
    ASSERT_TRUE(decoded());
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].Isbn, "0306406152");
    EXPECT_EQ(camera.DecodedFrames(), 2);
    // Going away in the middle of a decode waits for it.
    camera.Offer(book);
}

}  // namespace
