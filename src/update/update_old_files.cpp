#include "update_install.h"

#include "bounded_file.h"
#include "gbk.h"
#include "update_reply.h"

// The resource lives in a static library: it is registered on first use.
static void registerUpdateResources()
{
    Q_INIT_RESOURCE(update);
}

QStringList builtInOldFiles()
{
    registerUpdateResources();
    return Gbk::splitLines(Gbk::decode(readBoundedFile(QStringLiteral(":/UpdateINI"), UpdateLimits::List)));
}
