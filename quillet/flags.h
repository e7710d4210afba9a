#pragma once

/// @file
/// The Windows flag families of the common dialogs, at their Windows values: OFN_ (open and
/// save), CC_ (colour), CF_ (font), PD_ (print) and PSD_ (page setup). quillet/README.md
/// says what each one does here: honoured, accepted, or of no meaning.

#include <cstdint>

namespace quillet {

/// @name OFN_: the open and save dialogs (Flags; ChooseOpenFile's flags)
/// @{
constexpr int32_t OFN_READONLY = 0x1;                  ///< The read-only check box is ticked.
constexpr int32_t OFN_OVERWRITEPROMPT = 0x2;           ///< Save: ask before an existing file is replaced.
constexpr int32_t OFN_HIDEREADONLY = 0x4;              ///< Hide the read-only check box.
constexpr int32_t OFN_NOCHANGEDIR = 0x8;               ///< Leave the current directory as it was.
constexpr int32_t OFN_SHOWHELP = 0x10;                 ///< Show a Help button.
constexpr int32_t OFN_ENABLEHOOK = 0x20;               ///< Use the hook procedure.
constexpr int32_t OFN_ENABLETEMPLATE = 0x40;           ///< Use a dialog template by name.
constexpr int32_t OFN_ENABLETEMPLATEHANDLE = 0x80;     ///< Use a dialog template by handle.
constexpr int32_t OFN_NOVALIDATE = 0x100;              ///< Allow invalid characters in the name.
constexpr int32_t OFN_ALLOWMULTISELECT = 0x200;        ///< Open: several files can be chosen.
constexpr int32_t OFN_EXTENSIONDIFFERENT = 0x400;      ///< Out: the extension differs from the default one.
constexpr int32_t OFN_PATHMUSTEXIST = 0x800;           ///< Only names in existing directories.
constexpr int32_t OFN_FILEMUSTEXIST = 0x1000;          ///< Only existing files.
constexpr int32_t OFN_CREATEPROMPT = 0x2000;           ///< Ask whether to create a file that does not exist.
constexpr int32_t OFN_SHAREAWARE = 0x4000;             ///< Ignore sharing violations.
constexpr int32_t OFN_NOREADONLYRETURN = 0x8000;       ///< Refuse read-only files.
constexpr int32_t OFN_NOTESTFILECREATE = 0x10000;      ///< Create no test file before returning.
constexpr int32_t OFN_NONETWORKBUTTON = 0x20000;       ///< Hide the Network button.
constexpr int32_t OFN_NOLONGNAMES = 0x40000;           ///< Short names only (old-style dialog).
constexpr int32_t OFN_EXPLORER = 0x80000;              ///< The Explorer-style dialog.
constexpr int32_t OFN_NODEREFERENCELINKS = 0x100000;   ///< Return a link's own path, not its target's.
constexpr int32_t OFN_LONGNAMES = 0x200000;            ///< Long names (old-style dialog).
constexpr int32_t OFN_ENABLEINCLUDENOTIFY = 0x400000;  ///< Ask the hook which items to list.
constexpr int32_t OFN_ENABLESIZING = 0x800000;         ///< The dialog can be resized.
constexpr int32_t OFN_DONTADDTORECENT = 0x2000000;     ///< Keep the file off the recent documents.
constexpr int32_t OFN_FORCESHOWHIDDEN = 0x10000000;    ///< List hidden files too.
constexpr int32_t OFN_EX_NOPLACESBAR = 0x1;            ///< FlagsEx: hide the places bar.
/// @}

/// @name CC_: the colour dialog (Flags)
/// @{
constexpr int32_t CC_RGBINIT = 0x1;               ///< Start at Color.
constexpr int32_t CC_FULLOPEN = 0x2;              ///< Open with the custom colour part shown.
constexpr int32_t CC_PREVENTFULLOPEN = 0x4;       ///< No custom colour definition.
constexpr int32_t CC_SHOWHELP = 0x8;              ///< Show a Help button.
constexpr int32_t CC_ENABLEHOOK = 0x10;           ///< Use the hook procedure.
constexpr int32_t CC_ENABLETEMPLATE = 0x20;       ///< Use a dialog template by name.
constexpr int32_t CC_ENABLETEMPLATEHANDLE = 0x40; ///< Use a dialog template by handle.
constexpr int32_t CC_SOLIDCOLOR = 0x80;           ///< Solid colours only.
constexpr int32_t CC_ANYCOLOR = 0x100;            ///< Every available colour in the basic set.
/// @}

/// @name CF_: the font dialog (Flags)
/// @{
constexpr int32_t CF_SCREENFONTS = 0x1;                ///< List the screen fonts.
constexpr int32_t CF_PRINTERFONTS = 0x2;               ///< List the printer's fonts.
constexpr int32_t CF_BOTH = 0x3;                       ///< List screen and printer fonts.
constexpr int32_t CF_SHOWHELP = 0x4;                   ///< Show a Help button.
constexpr int32_t CF_ENABLEHOOK = 0x8;                 ///< Use the hook procedure.
constexpr int32_t CF_ENABLETEMPLATE = 0x10;            ///< Use a dialog template by name.
constexpr int32_t CF_ENABLETEMPLATEHANDLE = 0x20;      ///< Use a dialog template by handle.
constexpr int32_t CF_INITTOLOGFONTSTRUCT = 0x40;       ///< Start from the font handed in.
constexpr int32_t CF_USESTYLE = 0x80;                  ///< Start from a style name.
constexpr int32_t CF_EFFECTS = 0x100;                  ///< Offer underline, strikeout and colour.
constexpr int32_t CF_APPLY = 0x200;                    ///< Show an Apply button.
constexpr int32_t CF_ANSIONLY = 0x400;                 ///< Fonts of the Windows character set only.
constexpr int32_t CF_SCRIPTSONLY = 0x400;              ///< The same as CF_ANSIONLY.
constexpr int32_t CF_NOVECTORFONTS = 0x800;            ///< No vector fonts.
constexpr int32_t CF_NOOEMFONTS = 0x800;               ///< The same as CF_NOVECTORFONTS.
constexpr int32_t CF_NOSIMULATIONS = 0x1000;           ///< No simulated bold or italic.
constexpr int32_t CF_LIMITSIZE = 0x2000;               ///< Keep sizes between the smallest and largest.
constexpr int32_t CF_FIXEDPITCHONLY = 0x4000;          ///< Fixed-pitch fonts only.
constexpr int32_t CF_WYSIWYG = 0x8000;                 ///< Fonts on both screen and printer only.
constexpr int32_t CF_FORCEFONTEXIST = 0x10000;         ///< Refuse a face that does not exist.
constexpr int32_t CF_SCALABLEONLY = 0x20000;           ///< Scalable fonts only.
constexpr int32_t CF_TTONLY = 0x40000;                 ///< TrueType fonts only.
constexpr int32_t CF_NOFACESEL = 0x80000;              ///< No face chosen at the start.
constexpr int32_t CF_NOSTYLESEL = 0x100000;            ///< No style chosen at the start.
constexpr int32_t CF_NOSIZESEL = 0x200000;             ///< No size chosen at the start.
constexpr int32_t CF_SELECTSCRIPT = 0x400000;          ///< Only fonts of the given character set.
constexpr int32_t CF_NOSCRIPTSEL = 0x800000;           ///< No script box.
constexpr int32_t CF_NOVERTFONTS = 0x1000000;          ///< Horizontal fonts only.
constexpr int32_t CF_INACTIVEFONTS = 0x2000000;        ///< List hidden fonts too.
/// @}

/// @name PD_: the print and print setup dialogs (Flags)
/// @{
constexpr int32_t PD_ALLPAGES = 0x0;                      ///< The All range (no flag).
constexpr int32_t PD_SELECTION = 0x1;                     ///< The Selection range.
constexpr int32_t PD_PAGENUMS = 0x2;                      ///< The Pages range.
constexpr int32_t PD_NOSELECTION = 0x4;                   ///< No Selection range.
constexpr int32_t PD_NOPAGENUMS = 0x8;                    ///< No Pages range.
constexpr int32_t PD_COLLATE = 0x10;                      ///< Collate ticked.
constexpr int32_t PD_PRINTTOFILE = 0x20;                  ///< Print to file ticked.
constexpr int32_t PD_PRINTSETUP = 0x40;                   ///< The print setup form.
constexpr int32_t PD_NOWARNING = 0x80;                    ///< No warning when there is no default printer.
constexpr int32_t PD_RETURNDC = 0x100;                    ///< Return a device context.
constexpr int32_t PD_RETURNIC = 0x200;                    ///< Return an information context.
constexpr int32_t PD_RETURNDEFAULT = 0x400;               ///< Return the default printer without a dialog.
constexpr int32_t PD_SHOWHELP = 0x800;                    ///< Show a Help button.
constexpr int32_t PD_ENABLEPRINTHOOK = 0x1000;            ///< Use the print hook procedure.
constexpr int32_t PD_ENABLESETUPHOOK = 0x2000;            ///< Use the setup hook procedure.
constexpr int32_t PD_ENABLEPRINTTEMPLATE = 0x4000;        ///< Use a print template by name.
constexpr int32_t PD_ENABLESETUPTEMPLATE = 0x8000;        ///< Use a setup template by name.
constexpr int32_t PD_ENABLEPRINTTEMPLATEHANDLE = 0x10000; ///< Use a print template by handle.
constexpr int32_t PD_ENABLESETUPTEMPLATEHANDLE = 0x20000; ///< Use a setup template by handle.
constexpr int32_t PD_USEDEVMODECOPIES = 0x40000;          ///< Copies only where the printer makes them.
constexpr int32_t PD_USEDEVMODECOPIESANDCOLLATE = 0x40000; ///< The same as PD_USEDEVMODECOPIES.
constexpr int32_t PD_DISABLEPRINTTOFILE = 0x80000;        ///< Print to file disabled.
constexpr int32_t PD_HIDEPRINTTOFILE = 0x100000;          ///< Print to file hidden.
constexpr int32_t PD_NONETWORKBUTTON = 0x200000;          ///< Hide the Network button.
constexpr int32_t PD_CURRENTPAGE = 0x400000;              ///< The Current Page range.
constexpr int32_t PD_NOCURRENTPAGE = 0x800000;            ///< No Current Page range.
constexpr int32_t PD_EXCLUSIONFLAGS = 0x1000000;          ///< Exclusion flags are given.
constexpr int32_t PD_USELARGETEMPLATE = 0x10000000;       ///< The large print template.
/// @}

/// @name PSD_: the page setup dialog (PageSetupDialog's flags)
/// @{
constexpr int32_t PSD_DEFAULTMINMARGINS = 0x0;                ///< The printer's minimum margins (no flag).
constexpr int32_t PSD_INWININIINTLMEASURE = 0x0;              ///< The locale's unit (no flag).
constexpr int32_t PSD_MINMARGINS = 0x1;                       ///< Minimum margins are given.
constexpr int32_t PSD_MARGINS = 0x2;                          ///< Start at the margins given.
constexpr int32_t PSD_INTHOUSANDTHSOFINCHES = 0x4;            ///< Sizes in thousandths of an inch.
constexpr int32_t PSD_INHUNDREDTHSOFMILLIMETERS = 0x8;        ///< Sizes in hundredths of a millimetre.
constexpr int32_t PSD_DISABLEMARGINS = 0x10;                  ///< Margins cannot be changed.
constexpr int32_t PSD_DISABLEPRINTER = 0x20;                  ///< No Printer button.
constexpr int32_t PSD_NOWARNING = 0x80;                       ///< No warning when there is no default printer.
constexpr int32_t PSD_DISABLEORIENTATION = 0x100;             ///< Orientation cannot be changed.
constexpr int32_t PSD_DISABLEPAPER = 0x200;                   ///< Paper size and source cannot be changed.
constexpr int32_t PSD_RETURNDEFAULT = 0x400;                  ///< Return the default printer without a dialog.
constexpr int32_t PSD_SHOWHELP = 0x800;                       ///< Show a Help button.
constexpr int32_t PSD_ENABLEPAGESETUPHOOK = 0x2000;           ///< Use the hook procedure.
constexpr int32_t PSD_ENABLEPAGESETUPTEMPLATE = 0x8000;       ///< Use a dialog template by name.
constexpr int32_t PSD_ENABLEPAGESETUPTEMPLATEHANDLE = 0x20000; ///< Use a dialog template by handle.
constexpr int32_t PSD_ENABLEPAGEPAINTHOOK = 0x40000;          ///< Use the page paint hook procedure.
constexpr int32_t PSD_DISABLEPAGEPAINTING = 0x80000;          ///< Draw nothing in the sample page.
constexpr int32_t PSD_NONETWORKBUTTON = 0x200000;             ///< Hide the Network button.
/// @}

} // namespace quillet
