#include "f_object_listable.h"

#include "f_message.h"

f_object_listable::~f_object_listable()
{
    // An object still in a list would leave dangling links behind.
    if (next != nullptr || previous != nullptr)
        assertion_failed(__FILE__, __LINE__);
}
