// The classes a report file may hold, and what the control factory gives each one.
#pragma once
#include <QString>
#include <vector>

// Registers the report's classes with the class registry; safe to call again.
void RegisterReportClasses();

struct TQRControlKind {
    const char* className;
    const char* namePrefix;
    int height = 0; // 0: the class's own size
    int width = 0;
    bool autoSizeOff = false;
};

// The 36 classes the control factory creates, in palette order.
const std::vector<TQRControlKind>& FactoryControlKinds();
// The kind of that exact class name, or nullptr.
const TQRControlKind* FindFactoryControlKind(const QString& className);
