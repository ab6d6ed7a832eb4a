// Every text number the library looks up: the string table holds text n of language L under
// L * 1000 + n (resources/varnodelt.rc). The fixed texts keep their old numbers; the panel's own
// texts lie from 400 on, in blocks of twenty per subject, so that a subject can grow in place.
// %1, %2 in a text stand for what FillIn puts there (a name, a value, a reason).
#pragma once

#include <array>
#include <cstdint>

namespace varnodelt {

enum : uint16_t {
    kTextParam = 1,      // handed out by GetParam
    kTextCaption = 2,    // the panel's caption
    kTextAtTime = 57,    // between date and time in the end line
    kTextOff = 168,      // the On/Off button stopped; the stop line
    kTextOn = 211,       // the On/Off button running; the start line
    kTextEnd = 222,      // first word of the end line

    // The typing field's refusals.
    kTextTypeHint = 401,          // what to type, for a dial without a unit
    kTextTypeHintUnit = 402,      // what to type; %1 the dial's unit
    kTextNotANumber = 403,        // %1 the text typed
    kTextSeparatorIs = 404,       // %1 the locale's decimal separator
    kTextNotPrefixOrUnit = 405,   // %1 what follows the number
    kTextTooLarge = 406,          // %1 the text typed
    kTextNoTypedValue = 407,      // a dial whose values no number reaches

    // The hover tip.
    kTextTip = 421,  // %1 the component's name, %2 its value

    // The panel copied as a table: the header's columns, then the kinds of control.
    kTextColumnName = 441,
    kTextColumnKind = 442,
    kTextColumnSent = 443,
    kTextColumnReceived = 444,
    kTextColumnUnit = 445,
    kTextKindSwitch = 446,
    kTextKindLed = 447,
    kTextKindDial = 448,
    kTextKindDigit = 449,
    kTextKindBar = 450,

    // What assistive technology reads: a name, values, default actions, states.
    kTextRunLed = 461,  // the run LED's name
    kTextLit = 462,
    kTextDark = 463,
    kTextPress = 464,
    kTextCheck = 465,
    kTextUncheck = 466,
    kTextError = 467,
    kTextPaused = 468,

    // Finding a component by the first letters of its name.
    kTextFind = 501,     // %1 the letters typed so far
    kTextNoMatch = 502,

    // Recording the values to a file.
    kTextRecord = 521,          // the command that starts it, which asks for a file
    kTextRecording = 522,       // the state while it runs
    kTextStopRecording = 523,
    kTextRecordFailed = 524,    // %1 the system's reason
    kTextCsvFiles = 525,        // the file dialog's filter name

    // A control's extremes in its tip.
    kTextMin = 541,
    kTextMax = 542,
    kTextWatchedSince = 543,  // %1 the date and time watching began

    // The keyboard.
    kTextRunKey = 561,  // the key that starts and stops a run, as assistive technology names it

    // Why a recording could not start or went on no further: %1 of kTextRecordFailed.
    kTextRecordCannotOpen = 601,
    kTextRecordNotWritable = 602,
    kTextRecordDiskFull = 603,
    kTextRecordWriteFailed = 604,
    kTextRecordNoMemory = 605,
    kTextRecordInUse = 621,  // another program has the file open
    kTextPathTooLong = 622,  // %1 the most characters a path may have

    // Ctrl+C found the clipboard held by another program for the whole of its retries.
    kTextClipboardBusy = 620,

    // How the panel shows its values: the context menu's choices, the words of what is no number.
    kTextDigits = 640,        // the submenu of how many significant digits a value shows
    kTextDigitsExact = 641,   // its choice of every digit, the exact value
    kTextShowValues = 642,    // the switch of the values beside the names
    kTextNaN = 643,
    kTextPlusInfinity = 644,
    kTextMinusInfinity = 645,

    // The plot window of chosen controls.
    kTextPlot = 700,             // the window's first word and the context menu's item
    kTextFreeze = 701,           // the button that holds the picture
    kTextFollow = 702,           // the same button while the picture is held
    kTextSpan = 703,             // %1 the time shown
    kTextWholeRun = 704,
    kTextSeconds = 705,          // %1 a number of seconds
    kTextDataSince = 706,        // %1 the seconds since the start of the oldest sample kept
    kTextCursorAt = 707,         // %1 the cursor's time
    kTextPlotFull = 708,         // a ninth trace asked for
    kTextRemoveTrace = 709,
    kTextNowMinMax = 710,        // %1 the value now, %2 the smallest, %3 the largest shown
    kTextNoValue = 711,          // a trace without a sample at the cursor
    kTextPlotDescription = 712,  // %1 the traces, %2 the span
    kTextPictureFailed = 713,    // %1 the reason, one of kTextRecordCannotOpen...
    kTextPngFiles = 714,         // the file dialog's filter name
    kTextSavePicture = 715,      // the file dialog's title
    // The inputs' settings files and the panel's kept layout.
    kTextSaveSettings = 750,
    kTextLoadSettings = 751,
    kTextResetInputs = 752,
    kTextForgetLayout = 753,
    kTextSettingsFiles = 754,       // the file dialog's filter name
    kTextSaveSettingsTitle = 755,   // the dialogs' titles
    kTextLoadSettingsTitle = 756,
    kTextSettingsApplied = 757,     // %1 inputs set
    kTextSettingsPartly = 758,      // %1 set, %2 entries missed, %3 their names
    kTextSettingsNotSaved = 759,    // %1 why (kTextRecordCannotOpen.. or kTextSettingsTooLarge)
    kTextSettingsNotLoaded = 760,   // %1 why, one of the texts below
    kTextSettingsCannotOpen = 761,
    kTextSettingsTooLarge = 762,    // %1 the limit in MB
    kTextSettingsNotJson = 763,
    kTextSettingsOtherFormat = 764,
    kTextSettingsLaterVersion = 765,
    kTextSettingsBadEntry = 766,    // %1 the entry's number, from 1
    kTextSettingsBadValue = 767,    // %1 the entry's number, from 1
    // The menu's shortcuts of 750-752, the key names as the language's keyboards print them.
    kTextSaveSettingsKey = 768,
    kTextLoadSettingsKey = 769,
    kTextResetInputsKey = 770,
};

// The texts every language has had from the start (Hebrew has no text 57).
inline constexpr std::array<uint16_t, 6> kFixedTexts = {kTextParam, kTextCaption, kTextAtTime,
                                                        kTextOff,   kTextOn,      kTextEnd};

// The panel's own texts, every one of them in each of the thirteen languages. Its length comes
// from the list: a count written by hand would pad a short list with text 0.
inline constexpr auto kPanelTexts = std::to_array<uint16_t>({
    kTextTypeHint,       kTextTypeHintUnit,  kTextNotANumber, kTextSeparatorIs, kTextNotPrefixOrUnit, kTextTooLarge,
    kTextNoTypedValue,   kTextTip,           kTextColumnName, kTextColumnKind,  kTextColumnSent,      kTextColumnReceived,
    kTextColumnUnit,     kTextKindSwitch,    kTextKindLed,    kTextKindDial,    kTextKindDigit,       kTextKindBar,
    kTextRunLed,         kTextLit,           kTextDark,       kTextPress,       kTextCheck,           kTextUncheck,
    kTextError,          kTextPaused,        kTextFind,       kTextNoMatch,     kTextRecord,          kTextRecording,
    kTextStopRecording,  kTextRecordFailed,  kTextCsvFiles,   kTextMin,         kTextMax,             kTextWatchedSince,
    kTextRunKey,
    kTextRecordCannotOpen, kTextRecordNotWritable, kTextRecordDiskFull, kTextRecordWriteFailed, kTextRecordNoMemory,
    kTextDigits, kTextDigitsExact, kTextShowValues, kTextNaN, kTextPlusInfinity, kTextMinusInfinity,
    kTextClipboardBusy,  kTextRecordInUse,  kTextPathTooLong,
    kTextPlot, kTextFreeze, kTextFollow, kTextSpan, kTextWholeRun, kTextSeconds, kTextDataSince, kTextCursorAt,
    kTextPlotFull, kTextRemoveTrace, kTextNowMinMax, kTextNoValue, kTextPlotDescription, kTextPictureFailed,
    kTextPngFiles, kTextSavePicture,
    kTextSaveSettings, kTextLoadSettings, kTextResetInputs, kTextForgetLayout, kTextSettingsFiles,
    kTextSaveSettingsTitle, kTextLoadSettingsTitle, kTextSettingsApplied, kTextSettingsPartly, kTextSettingsNotSaved,
    kTextSettingsNotLoaded, kTextSettingsCannotOpen, kTextSettingsTooLarge, kTextSettingsNotJson,
    kTextSettingsOtherFormat, kTextSettingsLaterVersion, kTextSettingsBadEntry, kTextSettingsBadValue,
    kTextSaveSettingsKey, kTextLoadSettingsKey, kTextResetInputsKey,
});

}  // namespace varnodelt
