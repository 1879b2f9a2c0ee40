/*
 * Opens a company file, reads its currency, and wraps both in a Company that owns the live
 * Database and passes its committed changes on as one queued booksChanged. Switching files
 * (reopen) and working on the closed file (closeForWork) follow the same order. First a running
 * transaction is refused. Then aboutToClose goes out, the change listener is dropped and the file
 * is closed. Last, install puts the new database in place, keeps the old one in m_closed, sets the
 * listener again and emits reopened, followed by nameChanged and currencyChanged only when these
 * differ. setCurrency writes CONFIG and then reads the stored values back.
 */
#include "books/Company.h"

#include "books/Transaction.h"
#include "data/CompanyFile.h"
#include "data/Database.h"
#include "data/FileSync.h"
#include "data/Regional.h"
#include "data/Schema.h"
#include "data/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace hacendo::books {

namespace {

// The path as the user reads it in messages: absolute, with the platform's separators.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// A company file opened, brought up to date and checked, with its currency read.
struct OpenedFile {
    std::unique_ptr<data::Database> db;
    money::Currency currency;
    QString cannotSave;
};

// If OpenCompanyFile or LoadCurrency throws, the OpenedFile and the database it holds are
// destroyed during unwinding, so the caller gets no half-opened file.
OpenedFile openFile(const QString& path) {
    OpenedFile f;
    f.db = data::OpenCompanyFile(path, &f.cannotSave);
    f.currency = data::LoadCurrency(*f.db);
    return f;
}

// Rates are compared exactly; a NaN rate never equals itself, so two NaN rates count as different
// and install emits currencyChanged.
bool sameCurrency(const money::Currency& a, const money::Currency& b) {
    return a.WorkingCurrency == b.WorkingCurrency && a.EuroRate == b.EuroRate;
}

// Canonical paths, which resolve links and "..", are compared only when both files exist; for a
// missing file canonicalFilePath is empty, so absolute paths are compared instead.
bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// Keeps the error's number and puts the note after its text, separated by a blank line.
data::EngineError withNote(const data::EngineError& e, const QString& note) {
    return data::EngineError(e.number(), e.text() + QStringLiteral("\n\n") + note);
}

} // namespace

bool BooksChange::touchesFigures() const {
    return touches(Book::Journal) || touches(Book::History) ||
           touches(QStringLiteral("Conceptos")) || touches(QStringLiteral("period")) ||
           touches(QStringLiteral("perapun"));
}

// Changed rows are keyed by the lower-case table name, so the book's name is lowered before the
// lookup; a table with no listed rows gives an empty list. The set has no order, so the numbers
// are sorted ascending.
QList<qint64> BooksChange::entries(Book book) const {
    const QSet<qint64> rows = m_changes.rows.value(TableName(book).toLower());
    QList<qint64> out(rows.cbegin(), rows.cend());
    std::sort(out.begin(), out.end());
    return out;
}

// Tables with listed rows and tables changed as a whole, gathered into one sorted list.
QStringList BooksChange::tables() const {
    QStringList out = m_changes.rows.keys();
    for (const QString& t : m_changes.wholeTables)
        out.append(t);
    out.sort();
    return out;
}

// Registering the type lets a BooksChange be carried by queued signal connections.
Company::Company(QObject* parent) : QObject(parent) {
    qRegisterMetaType<BooksChange>();
}

// Each commit is merged into m_unsent, and only the first commit since the last send queues
// sendBooksChanged. For example, three commits made before control returns to the event loop bring
// one queued call and one signal carrying all three.
void Company::watchChanges() {
    m_db->setChangeListener([this](const data::FileChanges& changes) {
        m_unsent.merge(BooksChange(changes));
        if (m_sendQueued)
            return;
        m_sendQueued = true;
        QMetaObject::invokeMethod(this, &Company::sendBooksChanged, Qt::QueuedConnection);
    });
}

// The flag is cleared and m_unsent emptied before the signal goes out, so a commit made by a
// listener queues a fresh send and arrives in the next change. When closeForReopen has emptied
// m_unsent, no signal is sent.
void Company::sendBooksChanged() {
    m_sendQueued = false;
    if (m_unsent.isEmpty())
        return;
    const BooksChange change = std::exchange(m_unsent, {});
    Q_EMIT booksChanged(change);
}

Company::~Company() = default;

std::unique_ptr<Company> Company::Open(const QString& path, int code, const QString& name,
                                       QObject* parent) {
    OpenedFile f = openFile(path);
    std::unique_ptr<Company> company(new Company(parent));
    company->m_db = std::move(f.db);
    company->m_path = path;
    company->m_code = code;
    company->m_name = name;
    company->m_currency = f.currency;
    company->m_cannotSave = f.cannotSave;
    company->m_rateWarning = company->rateWarningFor(path, f.currency.EuroRate);
    company->watchChanges();
    return company;
}

bool Company::isOpen() const {
    return m_db->IsOpen();
}

// Only a finite rate above 0 passes. Zero, negatives, infinities and NaN get the Spanish refusal,
// which shows a sample rate in regional format.
QString Company::RateProblem(double rate) {
    if (std::isfinite(rate) && rate > 0)
        return {};
    return QStringLiteral("El cambio del euro tiene que ser un número mayor que 0: las pesetas "
                          "que vale un euro (%1).")
        .arg(regional::Str(166.386));
}

// Empty when RateProblem accepts the rate. Otherwise the sentence names the file and the stored
// rate, and a phrase replaces the figure when the rate is not finite.
QString Company::rateWarningFor(const QString& path, double rate) const {
    if (RateProblem(rate).isEmpty())
        return {};
    const QString stored =
        std::isfinite(rate) ? regional::Str(rate) : QStringLiteral("un valor que no es un número");
    return QStringLiteral("El cambio del euro guardado en el archivo «%1» es %2: con él no se "
                          "puede pasar un importe de pesetas a euros ni de euros a pesetas. "
                          "Escriba el cambio correcto en «Configuración» antes de añadir o "
                          "cambiar importes.")
        .arg(shown(path), stored);
}

// Called before anything is closed or signalled, so a refused reopen or closeForWork leaves the
// company exactly as it was.
void Company::refuseDuringTransaction() const {
    if (m_db->InTransaction()) {
        throw data::EngineError(
            data::EngineError::Other,
            QStringLiteral("No se puede cerrar el archivo de la empresa «%1» mientras se guarda "
                           "un cambio en él. Espere a que termine y vuelva a intentarlo.")
                .arg(shown(m_path)));
    }
}

// aboutToClose comes while the file is still open, so listeners can release their record sets. The
// listener is then removed, so no further commit is merged into m_unsent.
void Company::closeForReopen() {
    Q_EMIT aboutToClose();
    m_db->setChangeListener({});
    m_db->Close();
    // What the closed file committed is covered by reopened.
    m_unsent = {};
}

// renamed and newCurrency are worked out against the old values before they are overwritten. The
// listener is set before reopened, so commits made by its listeners are reported.
void Company::install(std::unique_ptr<data::Database> db, const QString& path,
                      const money::Currency& currency, const QString& cannotSave, int code,
                      const QString& name) {
    // The closed file is kept, so that whatever still holds it fails with a clear error.
    m_closed.push_back(std::move(m_db));
    m_db = std::move(db);
    watchChanges();
    m_path = path;
    const bool renamed = code != m_code || name != m_name;
    m_code = code;
    m_name = name;
    const bool newCurrency = !sameCurrency(currency, m_currency);
    m_currency = currency;
    m_cannotSave = cannotSave;
    m_rateWarning = rateWarningFor(path, currency.EuroRate);
    Q_EMIT reopened();
    if (renamed)
        Q_EMIT nameChanged();
    if (newCurrency)
        Q_EMIT currencyChanged();
}

// The new file is fully opened before anything is closed. If that fails, the error is rewritten
// with the code, the path and the note that the current company stays open, and no close or signal
// has happened.
void Company::reopen(const QString& path, int code, const QString& name) {
    refuseDuringTransaction();
    OpenedFile f;
    try {
        f = openFile(path);
    } catch (const data::EngineError& e) {
        throw data::EngineError(
            e.number(),
            QStringLiteral("No se puede abrir la empresa %1 («%2»):\n%3\n\nSigue abierta la "
                           "empresa %4.")
                .arg(QString::number(code), shown(path), e.text(), QString::number(m_code)));
    }
    closeForReopen();
    install(std::move(f.db), path, f.currency, f.cannotSave, code, name);
}

// Every failure path, and the success path, ends in openAgain, so listeners hear reopened after
// aboutToClose unless even that reopen throws.
void Company::closeForWork(const FileWork& work) {
    refuseDuringTransaction();
    closeForReopen();

    const QString unchanged =
        QStringLiteral("Se ha vuelto a abrir el archivo «%1» tal como estaba.").arg(shown(m_path));
    // Opens the company file again; when even that fails the company stays closed.
    auto openAgain = [&](const QString& why) {
        OpenedFile f;
        try {
            f = openFile(m_path);
        } catch (const data::EngineError& e) {
            throw data::EngineError(
                e.number(),
                (why.isEmpty() ? QString() : why + QStringLiteral("\n\n")) +
                    QStringLiteral("No se ha podido volver a abrir el archivo de la empresa "
                                   "«%1»:\n%2\n\nLa empresa queda cerrada: salga de Hacendo y "
                                   "recupere el archivo de su última copia de seguridad.")
                        .arg(shown(m_path), e.text()));
        }
        install(std::move(f.db), m_path, f.currency, f.cannotSave, m_code, m_name);
    };

    QString produced;
    try {
        produced = work(m_path);
    } catch (const data::EngineError& e) {
        openAgain(e.text());
        throw withNote(e, unchanged);
    } catch (const std::exception& e) {
        const QString why = QString::fromLocal8Bit(e.what());
        openAgain(why);
        throw data::EngineError(data::EngineError::Other, why + QStringLiteral("\n\n") + unchanged);
    }

    // Nothing is moved when the work produced nothing or named the company file itself; the file
    // is simply reopened.
    if (!produced.isEmpty() && !sameFile(produced, m_path)) {
        // What the work produced takes the file's place only once it is known to serve.
        try {
            // Opening the produced file checks it (and brings its layout up to date); the
            // OpenedFile is dropped at once, before the rename.
            openFile(produced);
        } catch (const data::EngineError& e) {
            openAgain(e.text());
            throw withNote(e, unchanged);
        }
        // The produced file is synced before the rename, so its contents are on disk before the
        // company file's name points at them. The directory is synced afterwards, so the rename
        // itself is kept.
        data::SyncFile(produced);
        // On failure, errno gives the system's text and the original company file, still in place,
        // is reopened.
        if (std::rename(QFile::encodeName(produced).constData(),
                        QFile::encodeName(m_path).constData()) != 0) {
            const data::EngineError e(
                data::EngineError::IoError,
                QStringLiteral("No se puede poner el archivo «%1» en lugar de «%2»: %3.")
                    .arg(shown(produced), shown(m_path), data::SystemErrorText(errno)));
            openAgain(e.text());
            throw withNote(e, unchanged);
        }
        data::SyncDirectory(QFileInfo(m_path).absolutePath());
    }
    openAgain({});
}

// No signal when the name is unchanged; the file itself is not touched.
void Company::rename(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

// Both checks run before any write, so a refused currency stores nothing and changes nothing in
// memory.
void Company::setCurrency(const money::Currency& currency) {
    if (currency.WorkingCurrency != QLatin1String("P") &&
        currency.WorkingCurrency != QLatin1String("E")) {
        throw data::EngineError(data::EngineError::DataTypeMismatch,
                                QStringLiteral("La moneda de trabajo tiene que ser «P» (pesetas) "
                                               "o «E» (euros)."));
    }
    const QString problem = RateProblem(currency.EuroRate);
    if (!problem.isEmpty())
        throw data::EngineError(data::EngineError::DataTypeMismatch, problem);

    {
        // The first row of CONFIG holds the working currency in field 0 and the rate in field 1;
        // the transaction commits only once Update has succeeded.
        Transaction t(*m_db);
        data::Recordset config =
            m_db->OpenRecordset(QStringLiteral("CONFIG"), data::RecordsetType::Dynaset);
        config.MoveFirst();
        config.Edit();
        config.Fields(0).SetValue(currency.WorkingCurrency);
        config.Fields(1).SetValue(currency.EuroRate);
        config.Update();
        t.commit();
    }
    // Only what the file holds is in force.
    const money::Currency stored = data::LoadCurrency(*m_db);
    const bool changed = !sameCurrency(stored, m_currency);
    m_currency = stored;
    m_rateWarning = rateWarningFor(m_path, stored.EuroRate);
    if (changed)
        Q_EMIT currencyChanged();
}

} // namespace hacendo::books
