#pragma once
// The list of every key and gesture over the picture: the rows of the key table (modKeys) with the
// gestures after them, on a translucent panel in the middle of the window, which dims the picture
// around it. It has no input of its own: the pointer's presses and the wheel reach the view under it.

#include "Kit.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cwHelpOverlay : public cWidget {
public:
    cwHelpOverlay();

    std::string_view ClassName() const override { return "cwHelpOverlay"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }

    // One line of the list: the keys (or the gesture) and what they do.
    struct cLine {
        std::string Keys;
        std::string Does;
    };
    // Every row of the key table, then every gesture, in their order.
    static std::vector<cLine> Lines();
    // The panel's title and the line under the list.
    static constexpr std::string_view Title = "Keys and gestures";
    static constexpr std::string_view Footer = "F1, ? or Escape closes this list";

    // Shows the list over a parent of Width x Height units, or hides it.
    void SetShown(bool Shown, float Width, float Height);
    bool Shown() const { return W->Visible(); }
    // Keeps the list over the whole parent, which is now Width x Height units.
    void Fit(float Width, float Height);

private:
    // Dims the parent, then draws the panel with its title, the two columns and the footer, scaled
    // down as a whole where the parent is too small for it.
    void W_Paint(cDrawContext& CC, double xAbs, double yAbs, double dx_Aligned, double dy_Aligned,
                 const Variant& UserObj);

    std::shared_ptr<cWidgetCore> W;
    // Last, so the handlers are unsubscribed before anything they use goes.
    cSubscriptions Subscriptions;
};
