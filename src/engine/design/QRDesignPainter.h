// How report controls look in the report designer: the page with its margins, the
// bands with their names, and each printable drawn from its own properties.
#pragma once

// Puts the designer's painters into the control-kind table; safe to call again.
void RegisterDesignPainters();
