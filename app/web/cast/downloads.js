// Files the page hands to the browser's downloads: the table's bytes as nerlo-calc wrote them, and the
// plots as SVG (self-contained: their colours are attributes, not style sheet rules) and PNG.
export function saveBytes(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function svgText(svg) {
    const copy = svg.cloneNode(true);
    copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(copy);
}

export function saveSvg(svg, name) {
    if (svg) {
        saveBytes(new TextEncoder().encode(svgText(svg)), name, 'image/svg+xml');
    }
}

// Drawn at twice the plot's size, for print and for high-density screens.
export function savePng(svg, name) {
    if (!svg) {
        return;
    }
    const width = Number(svg.getAttribute('width'));
    const height = Number(svg.getAttribute('height'));
    const image = new Image();
    image.onload = () => {
        const canvas = document.createElement('canvas');
        canvas.width = 2 * width;
        canvas.height = 2 * height;
        const context = canvas.getContext('2d');
        context.scale(2, 2);
        context.drawImage(image, 0, 0, width, height);
        canvas.toBlob((blob) => {
            blob.arrayBuffer().then((buffer) => saveBytes(new Uint8Array(buffer), name, 'image/png'));
        }, 'image/png');
    };
    image.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svgText(svg));
}
