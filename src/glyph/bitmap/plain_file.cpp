/*
 * Opens a file for reading by passing the call unchanged to OpenRegularFile.
 */
#include "plain_file.h"

#include "regular_file.h"

bool OpenPlainFile(QFile& file, const QString& path, QString* why)
{
    return OpenRegularFile(file, path, why);
}
