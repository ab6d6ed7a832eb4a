/*
 * Holds one set of texts for the process, which the setter replaces in place.
 */
#include "platform/text/ui_texts.h"

#include <utility>

namespace platform {

namespace {

TUiTexts& Current() {
    static TUiTexts texts;
    return texts;
}

}  // namespace

const TUiTexts& UiTexts() { return Current(); }

void SetUiTexts(TUiTexts texts) { Current() = std::move(texts); }

}  // namespace platform
