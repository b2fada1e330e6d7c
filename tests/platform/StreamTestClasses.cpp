/*
 * Registers the widget and node test classes with the class registry, each under its own class
 * name.
 */
#include "StreamTestClasses.h"
#include "platform/stream/ClassRegistry.h"

void RegisterStreamTestClasses()
{
    RegisterClass<TTestWidget>(QStringLiteral("TTestWidget"));
    RegisterClass<TTestNode>(QStringLiteral("TTestNode"));
}

#include "moc_StreamTestClasses.cpp"
