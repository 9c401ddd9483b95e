// vantrel-parameter-table: prints the parameter table for the build steps
// that describe the plug-in to hosts, one parameter a line in host order:
// id, kind (float, bool or choice) and label, separated by tabs.

#include "state/ParameterTable.h"

#include <iostream>

int main()
{
    for (const auto& spec : vantrel::parameterTable())
    {
        const char* kind = spec.kind == vantrel::ParameterKind::Bool     ? "bool"
                           : spec.kind == vantrel::ParameterKind::Choice ? "choice"
                                                                         : "float";
        std::cout << spec.id << '\t' << kind << '\t' << spec.label << '\n';
    }
    return 0;
}
