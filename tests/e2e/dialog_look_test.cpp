// The built program's dialog as a user sees it in the test prefix: every
// caption and hint whole in its control, and Wine's own title-bar font.
#include "DialogTextFit.h"
#include "ExpectedTemplate.h"
#include "UserSession.h"
#include "Utf8.h"
#include "resource.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogLook, EveryTextFitsTheRoomOfItsControl)
{
    UserSession user;
    ASSERT_TRUE(user.Ready()) << user.Problem();
    const FitReport fit = MeasureDialogTextFit(user.Window());
    const std::string family = Utf8(fit.FamilyDrawn);

    ASSERT_EQ(fit.DialogClient.cx, fit.ExpectedClient.cx) << "the measuring font is not the dialog's; " << family;
    ASSERT_EQ(fit.DialogClient.cy, fit.ExpectedClient.cy) << "the measuring font is not the dialog's; " << family;
    EXPECT_TRUE(fit.Misfits.empty()) << fit.Misfits.size() << " of " << expected_template::ItemCount
                                     << " texts do not fit, drawn in " << family << ":\n"
                                     << DescribeMisfits(fit.Misfits);
    EXPECT_TRUE(user.Close()) << "Cancel did not end the program with exit code 0";
}

TEST(DialogLook, TitleBarButtonsAreDrawnWithMarlett)
{
    EXPECT_EQ(Utf8(FamilyDrawnFor(L"Marlett", SYMBOL_CHARSET)), "Marlett")
        << "the title bar's Marlett resolves to a fallback, which shows letters for its buttons";
}

}  // namespace
