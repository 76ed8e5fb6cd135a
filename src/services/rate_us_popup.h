#pragma once

#include <string>

#include "platform/engine/component.h"
#include "services/rate_card.h"

namespace tvk {

// Asks the player to rate the game once enough play time has been counted, never during a
// run. The answer is kept: rated or declined ends the asking for good, remind later asks
// again after the same play time. One instance lives for the whole launch.
//
// Scene: its own object; `showEveryXSeconds`, `appleID` and `androidAppURL`.
class RateUsPopup : public Behaviour<RateUsPopup> {
  public:
    static Ref<RateUsPopup> instance;

    std::string appleID;          // store identifier of the other phone edition, for the dialog
    std::string androidAppURL;    // store page that the dialog's rate button opens
    int showEveryXSeconds = 0;    // play seconds before an offer and between two offers
    int totalSecondsElapsed = 0;  // seconds counted since the last offer ("POPUPSECONDS")
    bool showing = false;         // a dialog is open and has not answered

    void onCreate() override;
    void onStart() override;

    Routine PopUpShowRoutine();
    void Show();
    // The card Show puts up: the fixed texts and the store addresses.
    RateCard card() const;
    void OnRatePopUpClose(RateAnswer answer);
    std::string GetRateStatusFromPrefs();
    int GetSecondsElapsed();
    void SaveSecondsElapsed(int seconds);
    void ResetTotalSecondsElapsed();

  private:
    std::string secondsKey = "POPUPSECONDS";
    std::string statusKey = "RATEPOPUPPREF";
    std::string rated = "RATED";
    std::string remind = "REMIND";
    std::string decline = "DECLINE";
};

}  // namespace tvk
