// What a cast's file says about the cast in its header, as it writes it: the instrument, the position,
// the time and the station of a Sea-Bird .cnv file's "* " and "** " lines and its "# start_time", for the
// page's list of the casts opened. A CSV table has none of them.

const pick = (head, patterns) => {
    for (const pattern of patterns) {
        const value = pattern.exec(head)?.[1]?.trim();
        if (value) {
            return value;
        }
    }
    return '';
};

export function castHeader(head) {
    const header = head.slice(0, head.search(/^\*END\*/m) >>> 0);
    const instrument = pick(header, [/^\*[ \t]*Sea-Bird[ \t]+(.+?)[ \t]+Data File:/im]);
    const serial = pick(header, [/SerialNumber='([^']+)'/i, /^\*[ \t]*Temperature SN[ \t]*=[ \t]*(.+)$/im]);
    const latitude = pick(header, [/^\*[ \t]*NMEA Latitude[ \t]*=[ \t]*(.+)$/im, /^\*\*[ \t]*Lat(?:itude)?[ \t]*[:=][ \t]*(.+)$/im]);
    const longitude = pick(header, [/^\*[ \t]*NMEA Longitude[ \t]*=[ \t]*(.+)$/im, /^\*\*[ \t]*Lon(?:gitude)?[ \t]*[:=][ \t]*(.+)$/im]);
    const time = pick(header, [/^#[ \t]*start_time[ \t]*=[ \t]*([^[\n]+)/im, /^\*[ \t]*NMEA UTC \(Time\)[ \t]*=[ \t]*(.+)$/im,
        /^\*[ \t]*System UTC[ \t]*=[ \t]*(.+)$/im]).replace(/\s+/g, ' ');
    const station = pick(header, [/^\*\*[ \t]*Station[ \t]*[:=][ \t]*(.+)$/im]);
    return {
        instrument: [instrument, serial && `serial ${serial}`].filter(Boolean).join(', '),
        position: [latitude, longitude].filter(Boolean).join(', '),
        time,
        station,
    };
}
