#include "ui_services.h"

#include <gtest/gtest.h>

TEST(UiServices, RecordingDefaultAnswersQueuedReplies)
{
    RecordingUiServices rec;
    setUi(&rec);
    rec.confirmAnswers = {false};
    EXPECT_FALSE(ui().confirm(MsgIcon::Question, "确认", "删除？", true));
    EXPECT_TRUE(ui().confirm(MsgIcon::Question, "确认", "删除？", true));
    ui().showBalloon("EditRepeatYear", "", "出错：[重现期P]数值有误，请检查！", 5000);
    ASSERT_EQ(rec.balloons.size(), 1);
    EXPECT_TRUE(rec.balloonVisible);
    ui().hideBalloon();
    EXPECT_FALSE(rec.balloonVisible);
    setUi(nullptr);
}
