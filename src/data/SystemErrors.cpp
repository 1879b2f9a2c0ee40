/*
 * Turns a failure code into a short Spanish clause for the user, with one mapping each for system
 * error numbers, SQLite result codes and Qt's file errors. FileErrorText uses the system's reason
 * when the caller has one and falls back on what Qt recorded otherwise. A code with no text of its
 * own still yields a clause, with the number in it, so callers always get something to show.
 */
#include "data/SystemErrors.h"

#include <QFileDevice>
#include <cerrno>
#include <sqlite3.h>

namespace hacendo::data {

// Some numbers share one text, such as EACCES with EPERM, EBUSY with ETXTBSY, EMFILE with ENFILE
// and ENODEV with ENXIO, because the user's remedy is the same. An unlisted number n gives "el
// sistema ha dado el error número n".
QString SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("el disco está lleno; libere espacio o elija otro disco");
    case EDQUOT:
        return QStringLiteral("se ha agotado el espacio de disco que tiene asignado; libere "
                              "espacio o elija otro disco");
    case EFBIG:
        return QStringLiteral("el archivo supera el tamaño máximo que admite el sistema o el "
                              "disco");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura; elija otro o quite su protección "
                              "contra escritura");
    case EACCES:
    case EPERM:
        return QStringLiteral("no tiene permiso para usar ese archivo o carpeta; elija otra "
                              "carpeta o pida permiso de escritura");
    case ENOENT:
        return QStringLiteral("el archivo o la carpeta no existe");
    case ENOTDIR:
        return QStringLiteral("una parte del camino no es una carpeta");
    case EISDIR:
        return QStringLiteral("es una carpeta, no un archivo");
    case EEXIST:
        return QStringLiteral("ya existe un archivo con ese nombre");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("otro programa está usando el archivo; ciérrelo y vuelva a "
                              "intentarlo");
    case EIO:
        return QStringLiteral("error de lectura o escritura en el disco; compruebe el disco");
    case EXDEV:
        return QStringLiteral("no se puede mover entre dos discos distintos");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre del archivo es demasiado largo");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados archivos abiertos; cierre otros programas y "
                              "vuelva a intentarlo");
    case ENOMEM:
        return QStringLiteral("no queda memoria libre");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("el disco o el dispositivo no está conectado");
    default:
        return QStringLiteral("el sistema ha dado el error número %1").arg(error);
    }
}

QString SqliteErrorText(int code) {
    // Extended result codes keep the primary code in their low byte, so masking lets them share
    // the primary code's text: SQLITE_IOERR_WRITE is 778, and 778 & 0xff = 10 = SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("el disco está lleno; libere espacio o elija otro disco");
    case SQLITE_CANTOPEN:
        return QStringLiteral("no se puede abrir el archivo (no existe, no hay permiso o la "
                              "carpeta no se puede usar)");
    case SQLITE_READONLY:
        return QStringLiteral("no hay permiso de escritura en el archivo o en su carpeta");
    case SQLITE_PERM:
        return QStringLiteral("no hay permiso para usar el archivo");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("otro programa está usando el archivo; vuelva a intentarlo");
    case SQLITE_IOERR:
        return QStringLiteral("error de lectura o escritura en el disco");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("el archivo no es una base de datos válida o está dañado");
    case SQLITE_TOOBIG:
        return QStringLiteral("el dato es demasiado grande");
    case SQLITE_NOMEM:
        return QStringLiteral("no queda memoria libre");
    default:
        // The number shown is the unmasked code, so an extended code reaches the user whole.
        return QStringLiteral("el motor de datos ha dado el error número %1").arg(code);
    }
}

QString FileErrorText(const QFileDevice& file, int error) {
    // A nonzero errno wins over Qt's error kind, since it names the actual cause, such as a full
    // disk, where Qt only says the write failed.
    if (error != 0)
        return SystemErrorText(error);
    switch (file.error()) {
    case QFileDevice::NoError:
        // Qt recorded no error and the caller passed 0, so there is no reason to give.
        return QStringLiteral("no se sabe por qué");
    case QFileDevice::ReadError:
        return QStringLiteral("no se ha podido leer");
    case QFileDevice::WriteError:
        return QStringLiteral("no se ha podido escribir (puede que el disco esté lleno)");
    case QFileDevice::ResourceError:
        return QStringLiteral("no queda espacio en el disco o memoria libre");
    case QFileDevice::OpenError:
        return QStringLiteral("no se puede abrir");
    case QFileDevice::PermissionsError:
        return QStringLiteral("no hay permiso");
    case QFileDevice::RemoveError:
        return QStringLiteral("no se ha podido borrar");
    case QFileDevice::RenameError:
        return QStringLiteral("no se ha podido cambiar de nombre");
    case QFileDevice::CopyError:
        return QStringLiteral("no se ha podido copiar");
    // Covers Qt's remaining kinds, such as FatalError, AbortError, TimeOutError, ResizeError,
    // PositionError and UnspecifiedError.
    default:
        return QStringLiteral("error del sistema de archivos");
    }
}

} // namespace hacendo::data
