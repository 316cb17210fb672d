// The plan file reader on any bytes. Beyond not crashing: a refused file leaves the output
// as it was, and an accepted plan written back reads as the same plan.
#include "GridLayout.h"
#include "PlanFile.h"

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_plan_file: %s\n", what);
        std::abort();
    }
}

bool samePlan(const PlanFile& a, const PlanFile& b)
{
    if (!(a.condizioni == b.condizioni) || a.nomi != b.nomi || a.manuali != b.manuali
        || a.griglia.colCount() != b.griglia.colCount()
        || a.griglia.rowCount() != b.griglia.rowCount())
        return false;
    for (int c = 0; c < a.griglia.colCount(); ++c)
        for (int r = 0; r < a.griglia.rowCount(); ++r)
            if (a.griglia.cell(c, r) != b.griglia.cell(c, r))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PlanFile plan;
    plan.condizioni.anno = QStringLiteral("untouched");
    QString error;
    if (!parsePlanFile(bytes, &plan, &error)) {
        require(!error.isEmpty(), "a refusal without a reason");
        require(plan.condizioni.anno == QLatin1String("untouched"), "a refused file wrote");
        return 0;
    }
    // The names editor holds one name per line: a name read must not split there.
    for (const QString& name : plan.nomi)
        require(oneLineName(name) == name, "a name read holds a line break");
    // A large accepted grid only costs time per run: the bounds have tests of their own.
    if (qint64(plan.griglia.colCount()) * plan.griglia.rowCount() > 4096)
        return 0;
    PlanFile again;
    require(parsePlanFile(planFileBytes(plan), &again, &error), "a written plan is refused");
    require(samePlan(plan, again), "a written plan reads back differently");
    return 0;
}
