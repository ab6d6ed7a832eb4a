// What a form's children (platform/form/children.h) ask of the form that owns them. Apart, so that
// the form's header names it without the children's.
#pragma once

#include <cstdint>

namespace platform {

class TControl;

// Edges in the form's pixels, content coordinates.
struct TChildRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// All on the form's thread.
class TChildOwner {
public:
    // A built control's bounds as it has them now.
    virtual TChildRect BoundsOf(const TControl& control) const = 0;
    // A length of the 96-per-inch design in the form's pixels.
    virtual int ScaleDesign(int designPixels) const = 0;
    // Builds the children reserved with `group`, each given to TChildren::Adopt; may build none.
    virtual void BuildChildren(uint32_t group) = 0;
    // A control built of a record that did not stay within it: drawn again where it is.
    virtual void LeftItsRecord(TControl& control) = 0;
    // Deletes a control the children owned, at TChildren::Clear.
    virtual void DeleteChild(TControl* control) = 0;

protected:
    ~TChildOwner() = default;
};

}  // namespace platform
