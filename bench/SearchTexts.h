/*
 * Supplies the texts for the descriptions of generated journals, as a SQL expression over a row
 * number `i`. DescriptionOfRow() builds a CASE that picks one of the forty descriptions by `i`
 * modulo their count, puts the rare text ahead of them, and appends a number. The texts are
 * spliced into the SQL between single quotes without escaping. A text may hold a quote only if it
 * is already doubled, as the rare one is.
 */
#pragma once

#include <string>

namespace hacendo::bench {

// Descriptions, a few with accents; every 5,003rd entry is the rare one.
const char* const Descriptions[] = {"Recibo LUZ ",
                                    "pago de luz ",
                                    "Nómina ",
                                    "Pensión ",
                                    "Compra supermercado ",
                                    "Cuota comunidad año ",
                                    "Gasolina ",
                                    "Teléfono móvil ",
                                    "Seguro coche ",
                                    "Farmacia ",
                                    "Panadería ",
                                    "Agua ",
                                    "Gas natural ",
                                    "Alquiler ",
                                    "Intereses ",
                                    "Comisión banco ",
                                    "Restaurante ",
                                    "Librería ",
                                    "Ropa ",
                                    "Colegio ",
                                    "Médico ",
                                    "Impuesto IBI ",
                                    "Regalo ",
                                    "Viaje ",
                                    "Peluquería ",
                                    "Taller ",
                                    "Electrodoméstico ",
                                    "Cine ",
                                    "Frutería ",
                                    "Carnicería ",
                                    "Pescadería ",
                                    "Gimnasio ",
                                    "Parking ",
                                    "Autopista ",
                                    "Internet ",
                                    "Donativo ",
                                    "Lotería ",
                                    "Dentista ",
                                    "Óptica ",
                                    "Mascota "};
// Taken from the array itself, so adding or removing a description keeps the CASE complete; it is
// 40 here.
constexpr int DescriptionCount = int(sizeof Descriptions / sizeof *Descriptions);
// The doubled quote is SQL escaping inside the single-quoted literal, so the stored text has one
// apostrophe; its '%' and apostrophe make it a test of wildcard and quote handling.
const char* const Rare = "Pub O''Brien 50% dto ";

// The SQL of the description of row `i` of a generated journal: one of the descriptions in
// turn, the rare one every 5,003rd row, and a number that makes most of them unlike.
inline std::string DescriptionOfRow() {
    // The rare branch comes first and the first true WHEN wins. Row 5003 therefore gets the rare
    // text even though 5003 % 40 = 3 would pick "Pensión ".
    std::string description = "CASE WHEN i % 5003 = 0 THEN '" + std::string(Rare) + "'";
    for (int d = 0; d < DescriptionCount; ++d)
        description += " WHEN i % " + std::to_string(DescriptionCount) + " = " + std::to_string(d) +
                       " THEN '" + Descriptions[d] + "'";
    // Each description ends in a space before the appended number. Row 41, for example, gives 41 %
    // 40 = 1 and 41 % 997 = 41, so its text is "pago de luz 41".
    return description + " END || (i % 997)";
}

} // namespace hacendo::bench
