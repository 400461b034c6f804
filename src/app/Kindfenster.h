#pragma once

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
    // Logger state.
    virtual bool IsLogger() const = 0;
    virtual bool LoggerHasData() const = 0;
    virtual bool IsAktiv() const = 0;
    virtual bool LoggerMehrfach() const = 0;
    virtual int32_t Info_Datensaetze() const = 0;
    // Records of the window's data set.
    virtual int32_t Datensaetze() const = 0;
    // The periodic poll; false when the instrument no longer answers.
    virtual bool LeseEchtzeit() = 0;
};

class DiagrammKindfenster : public Kindfenster {};

} // namespace kovra
