/*
 * Holds the longer console texts of a launch as localization keys, which the steps pass through
 * L() before the text reaches the console. Each text carries its own closing line break.
 * Placeholders such as %@ and %d are filled in at the call, so a translation has to keep them.
 * Changing a literal changes the key, and its entry in the localization table must change with it.
 */
#pragma once

#include "engine/l10n/L10n.h"

#include <QString>

namespace hn::LaunchMessages {

// Keys of the launch road's console lines that do not fit on one source line. Each stays a
// single literal, so that the localization table check finds it.
// clang-format off
inline const QString banner = QString::fromUtf8(HN_TR_KEY("Haulnet indítása beépített konzollal…\nMikrofonengedély: rendben.\nDX11 + D3DMetal + MSync + Steam Overlay nélkül + Wine virtuális asztal (1920×1080)\n"));
// Written only when the check at the verified start fails; a check failing at the request shows
// its issue without a console line.
inline const QString readinessFailed = QString::fromUtf8(HN_TR_KEY("HIBA: Az indításhoz előbb minden piros ellenőrzést meg kell oldani.\n"));
inline const QString microphoneHelp = QString::fromUtf8(HN_TR_KEY("A Haulnet hangrendszerének indításához engedélyezd a launcher mikrofonhozzáférését: Rendszerbeállítások → Adatvédelem és biztonság → Mikrofon. Ezután indítsd újra a launchert.\n"));
inline const QString gameAlreadyRuns = QString::fromUtf8(HN_TR_KEY("Már fut ATS vagy ETS2 ebben a palackban. Előbb lépj ki a játékból; a Steamet nyitva hagyhatod.\n"));
inline const QString reuseSteam = QString::fromUtf8(HN_TR_KEY("A Steam már fut a kiválasztott palackban. Megtartjuk; csak a Haulnet játékot indítjuk.\n"));
inline const QString profileChange = QString::fromUtf8(HN_TR_KEY("Átállás D3DMetal + MSync módra: a beállítások érvényesítéséhez most egyszer újraindítjuk a palackot és a Steamet. A következő indítások megtartják a futó Steamet.\n"));
// Also the line for a launch mode that has no message of its own, since PreflightStep writes it in
// its default case.
inline const QString coldStart = QString::fromUtf8(HN_TR_KEY("A Steam nem fut. A bevált teljes indítás következik: palackleállítás → 8 másodperc → Steam → játék.\n"));
inline const QString preflightFailed = QString::fromUtf8(HN_TR_KEY("Az indítás előtti ellenőrzés nem sikerült. Biztonságból nem állítottuk le a Steamet vagy a palackot. Ellenőrizd a CrossOvert, majd próbáld újra.\n"));
// %@ takes the path carried by the UnreadableFile error. The size limit is plain text here, so it
// has to agree with the check that raises that error.
inline const QString bottleConfigurationUnreadable = QString::fromUtf8(HN_TR_KEY("Az indítás előtti ellenőrzés nem sikerült: a palack beállításfájlja (%@) nem olvasható. Csak legfeljebb 1 MiB méretű, közönséges fájl lehet, nem hivatkozás. A fájlhoz nem nyúltunk, és biztonságból nem állítottuk le a Steamet vagy a palackot.\n"));
// The opening line break sets the message apart from game output that may have stopped in
// mid-line. Only the attempt is filled in; the 3 is fixed text, as is the number word in
// freezeFinal.
inline const QString freezeRetry = QString::fromUtf8(HN_TR_KEY("\nBetöltési fagyás észlelve. Automatikus újrapróbálkozás (%d/3)…\n"));
inline const QString recoveryStart = QString::fromUtf8(HN_TR_KEY("Helyreállító indítás: a fagyás miatt a Steamet is újraindítjuk ebben a palackban.\n"));
inline const QString freezeFinal = QString::fromUtf8(HN_TR_KEY("\nA játék három automatikus újrapróbálkozás után is ugyanott fagyott le. A palackot leállítom.\n"));
inline const QString failedExit = QString::fromUtf8(HN_TR_KEY("\nA beépített konzol folyamata hibával állt le (kód: %d).\n"));
// clang-format on

} // namespace hn::LaunchMessages
