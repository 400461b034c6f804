#pragma once

namespace kovra {

class Menueleiste;

// What the main window needs of a child window's form: its menus, shown in
// the main window's bar while it is active, and the activation events.
class MDIKind {
public:
    virtual ~MDIKind() = default;
    virtual const Menueleiste& Menues() const = 0;
    // The window became the active child.
    virtual void Aktiviert() = 0;
};

} // namespace kovra
