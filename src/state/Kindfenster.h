#pragma once

#include <QString>

#include <cstdint>

namespace kovra {

// What the main window's logic needs of its child windows. The forms
// implement these; the registries hold them.
class Kindfenster {
public:
    virtual ~Kindfenster() = default;
    // Re-evaluates the window's menus and the toolbar.
    virtual void CheckMenues() = 0;
    // Closes the window through its own closing, which frees its slot.
    virtual void Schliessen() = 0;
};

class QDXKindfenster : public Kindfenster {
public:
    // The window's caption and its instrument's bus address (0: none).
    virtual QString Titel() const = 0;
    virtual int16_t Basisadresse() const = 0;

    // Logger state.
    virtual bool IsLogger() const = 0;
    virtual bool LoggerHasData() const = 0;
    virtual bool IsAktiv() const = 0;
    virtual bool LoggerMehrfach() const = 0;
    virtual int32_t Info_Datensaetze() const = 0;
    virtual bool LoggerZyklisch() const = 0;
    virtual int32_t LoggerZykluszeit() const = 0;
    virtual bool LoggerDeaktiviert() const = 0;
    virtual int32_t LoggerMehrfachAufzeichnungen() const = 0;
    // Records of the window's data set.
    virtual int32_t Datensaetze() const = 0;
    // A read-out of this window runs (it lets events through now and then).
    virtual bool LiestLogger() const = 0;
    // The periodic poll; false when the instrument no longer answers.
    virtual bool LeseEchtzeit() = 0;

    // Logger operations.
    virtual int32_t LeseLoggerzustand() = 0;
    virtual void LoggerStop() = 0;
    virtual void LoggerClear() = 0;
    virtual void LoggerDeactivate() = 0;
    virtual void LeseLoggerspeicher(int16_t aufzeichnungNr) = 0;
    virtual QString LoggerMehrfachAufzeichnungsElement(int16_t i) = 0;
    // Asks for a file name and saves the data set: kDateiErledigt,
    // kDateiAbgebrochen, else an error number.
    virtual int16_t DateiSpeichernUnter() = 0;
    // The question whether to save unsaved data (text 722), which says when
    // the data set holds only part of a read-out.
    virtual QString Speicherfrage() const = 0;
    // Asks that question with Yes/No/Cancel when the data set is unsaved.
    // False when the window must stay open: Cancel, or a wanted save that
    // did not happen. After No the data set stays marked unsaved.
    virtual bool UngesicherteDatenAnbieten(bool* gespeichert = nullptr) = 0;
};

class DiagrammKindfenster : public Kindfenster {};

} // namespace kovra
