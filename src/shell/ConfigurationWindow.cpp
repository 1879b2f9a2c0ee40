/*
 * Edits three settings of the open company: the working currency, the euro rate and the folder for
 * automatic backups. load() fills the boxes from what is stored. save() parses the rate first,
 * stores the currency letter and the rate together, and goes on to the backup folder only when
 * that succeeds. The folder is checked, stored as empty when it is the default, and written only
 * when it differs from what is stored; after a write the boxes are filled again.
 */
#include "shell/ConfigurationWindow.h"

#include "books/AppState.h"
#include "data/BackupStore.h"
#include "data/Regional.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/AutomaticBackups.h"
#include "widgets/FieldChecks.h"
#include "widgets/Guard.h"
#include "widgets/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hacendo::shell {

ConfigurationWindow::ConfigurationWindow(widgets::Env& env)
    : ChildWindow(env, QStringLiteral("config"), QStringLiteral("Configuración")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);

    auto* currency = new QGroupBox(this);
    auto* currencyLayout = new QVBoxLayout(currency);
    auto* currencyLabel = new QLabel(QStringLiteral("Moneda de Trabajo"), currency);
    currencyLabel->setObjectName(QStringLiteral("Label2"));
    // One bold font is shared by the three heading labels.
    QFont bold = currencyLabel->font();
    bold.setBold(true);
    currencyLabel->setFont(bold);
    m_pesetas = new QRadioButton(QStringLiteral("Pesetas"), currency);
    m_pesetas->setObjectName(QStringLiteral("Option1"));
    m_euros = new QRadioButton(QStringLiteral("Euros"), currency);
    m_euros->setObjectName(QStringLiteral("Option2"));
    currencyLayout->addWidget(currencyLabel);
    currencyLayout->addWidget(m_pesetas, 0, Qt::AlignLeft);
    currencyLayout->addWidget(m_euros, 0, Qt::AlignLeft);
    layout->addWidget(currency);

    auto* rateRow = new QHBoxLayout;
    auto* rateLabel = new QLabel(QStringLiteral("Cambio Euro"), this);
    rateLabel->setObjectName(QStringLiteral("Label1"));
    rateLabel->setFont(bold);
    m_rate = new QLineEdit(this);
    m_rate->setObjectName(QStringLiteral("Text1"));
    m_rate->setAlignment(Qt::AlignRight);
    m_rate->setFixedWidth(110);
    rateLabel->setBuddy(m_rate);
    rateRow->addWidget(rateLabel);
    rateRow->addStretch(1);
    rateRow->addWidget(m_rate);
    layout->addLayout(rateRow);

    auto* backupsRow = new QHBoxLayout;
    auto* backupsLabel = new QLabel(QStringLiteral("Copias automáticas"), this);
    backupsLabel->setObjectName(QStringLiteral("LabelCopias"));
    backupsLabel->setFont(bold);
    m_backups = new QLineEdit(this);
    m_backups->setObjectName(QStringLiteral("CarpetaCopias"));
    m_backups->setMinimumWidth(260);
    m_backups->setToolTip(QStringLiteral("Carpeta donde Hacendo guarda una copia de sus datos al "
                                         "cerrar y al empezar cada día"));
    backupsLabel->setBuddy(m_backups);
    auto* choose = new QPushButton(QStringLiteral("Elegir..."), this);
    choose->setObjectName(QStringLiteral("ElegirCopias"));
    backupsRow->addWidget(backupsLabel);
    backupsRow->addWidget(m_backups, 1);
    backupsRow->addWidget(choose);
    layout->addLayout(backupsRow);

    auto* save = new QPushButton(QStringLiteral("Grabar"), this);
    save->setObjectName(QStringLiteral("SSCommand1"));
    auto* exit = new QPushButton(QStringLiteral("Salir"), this);
    exit->setObjectName(QStringLiteral("SSCommand2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(exit);
    layout->addLayout(buttons);

    // A rate typed with the keypad's decimal key reads as typed: 166.386 would be a rate of
    // a hundred and sixty-six thousand where the point groups thousands.
    (new widgets::FieldChecks(this))->keypadDecimal({m_rate});

    connect(save, &QPushButton::clicked, this, &ConfigurationWindow::save);
    connect(choose, &QPushButton::clicked, this, &ConfigurationWindow::chooseBackupFolder);
    connect(exit, &QPushButton::clicked, this, &ChildWindow::unload);
}

bool ConfigurationWindow::load() {
    showStored();
    return true;
}

void ConfigurationWindow::showStored() {
    const money::Currency& stored = currency();
    // Only "E" selects euros; any other stored letter shows pesetas.
    if (stored.WorkingCurrency == QLatin1String("E"))
        m_euros->setChecked(true);
    else
        m_pesetas->setChecked(true);
    m_rate->setText(regional::Str(stored.EuroRate));
    // The folder shown is the one the automatic backups use, including the default, not only a
    // stored choice.
    m_backups->setText(QDir::toNativeSeparators(maintenance::AutomaticBackupFolder(m_env.state)));
}

void ConfigurationWindow::chooseBackupFolder() {
    // The dialog starts at the folder typed, and an empty answer leaves the box as it was.
    const QString chosen = m_env.messages.existingFolder(
        this, QStringLiteral("Carpeta de las copias automáticas"), m_backups->text());
    if (!chosen.isEmpty())
        m_backups->setText(QDir::toNativeSeparators(chosen));
}

void ConfigurationWindow::save() {
    const std::optional<double> rate = regional::ToNumber(m_rate->text());
    // An unreadable rate stops saving: the box is set to 0 and focused, and neither the currency
    // nor the folder is stored.
    if (!rate) {
        m_rate->setText(QStringLiteral("0"));
        m_rate->setFocus(Qt::OtherFocusReason);
        return;
    }
    // If neither button is checked, the currency counts as euros.
    const QString letter = m_pesetas->isChecked() ? QStringLiteral("P") : QStringLiteral("E");
    // The company stores both in one go and refuses a rate that cannot convert amounts; what
    // it holds is in force at once.
    const bool saved = widgets::Guarded(m_env.messages, this, [&] {
        m_env.state.company->setCurrency({letter, *rate});
    });
    // A refused rate also stops before the backup folder is saved.
    if (!saved) {
        m_rate->setFocus(Qt::OtherFocusReason);
        return;
    }
    saveBackupFolder();
}

void ConfigurationWindow::saveBackupFolder() {
    // The text is trimmed and turned to forward slashes, so the checks and cleanPath compare like
    // with like.
    const QString typed = QDir::fromNativeSeparators(m_backups->text().trimmed());
    const QString programDir = m_env.state.ProgramDir;
    // The copies need a folder of their own that is not the data folder itself.
    if (!typed.isEmpty() && (!QDir::isAbsolutePath(typed) || typed.contains(QChar(0)) ||
                             QDir::cleanPath(typed) == QDir::cleanPath(programDir))) {
        // This is reached for a relative path, a path holding a NUL, or the data folder itself
        // after cleanPath; an empty entry passes and means the default. Example: with the data
        // folder D:/Datos, typing D:/Datos/ cleans to the same path and is refused.
        m_env.messages.message(this,
                               QStringLiteral("La carpeta de las copias automáticas debe ser una "
                                              "ruta completa, distinta de la carpeta de datos "
                                              "«%1».")
                                   .arg(QDir::toNativeSeparators(programDir)),
                               QStringLiteral("Hacendo"), widgets::Icon::Warning);
        m_backups->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The comparison with the default also uses cleaned paths, so a trailing slash does not turn
    // the default into a choice.
    const QString folder = QDir::cleanPath(typed);
    // The default is stored as no choice, so that it follows the data folder.
    const QString stored =
        typed.isEmpty() || folder == QDir::cleanPath(maintenance::DefaultBackupFolder(programDir))
            ? QString()
            : folder;
    // Nothing is written when the value to store equals the stored one, for example the default
    // typed again over an empty stored choice.
    if (stored == data::LoadBackupFolder(m_env.state.company->db()))
        return;
    // After a write, showStored fills the boxes again and shows the cleaned folder with native
    // separators.
    if (widgets::Guarded(m_env.messages, this,
                         [&] { data::SaveBackupFolder(m_env.state.company->db(), stored); }))
        showStored();
}

} // namespace hacendo::shell
