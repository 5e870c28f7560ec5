// A module for the loader's test: one function with C linkage, as every module of the program exports.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int morvantisSampleAnswer()
{
    return 42;
}
